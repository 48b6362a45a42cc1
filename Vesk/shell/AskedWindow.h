#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QWindow;

// Keeps the window a flag or a link asked for in front of the windows the
// program opens by itself at first start (the welcome, the persona setup, the
// needs alert): each of those that shows later comes up without taking the
// keyboard and is put behind it once the window manager has mapped it, until the
// user clicks or types anywhere. The windows the program opens by itself are also
// placed so that they do not cover each other, nor the asked window where the
// screen has room.
class AskedWindow : public QObject {
    Q_OBJECT
public:
    explicit AskedWindow(QObject* parent = nullptr);
    ~AskedWindow() override;

    // Runs `open` as asked for by the user: the last window it shows is the one kept in front.
    void asked(const std::function<void()>& open);
    QWidget* window() const { return m_window; }

    // Where a window of `size` (its frame included) goes so that it covers as little
    // of `taken` as it can inside `screen`: `wanted` when it covers none, else the first
    // place beside one of them, or in a corner, that covers least.
    static QRect placed(const QRect& wanted, const QList<QRect>& taken, const QRect& screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ownWindowShows(QWidget* widget);
    void bringBack();

    int m_asking = 0;
    QPointer<QWidget> m_window;
    bool m_watching = false;
    bool m_userActed = false;
    QList<QPointer<QWidget>> m_own;      // the windows the program opened by itself at start
    QList<QPointer<QWindow>> m_mapping;  // own windows shown over the asked one, not yet on screen
};
