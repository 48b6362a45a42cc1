#pragma once
#include <QHash>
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

    // Where a window of `wanted`'s size (its frame included) goes inside `screen`:
    // first so that it covers none of `apart` (the other first-start windows), then
    // so that the parts `keep` (its buttons, from its frame's top left) lie under none
    // of `taken`, then so that as little of it as can be does: `wanted` when that is
    // as good as any place beside one of them or in a corner.
    static QRect placed(const QRect& wanted, const QList<QRect>& taken, const QRect& screen,
                        const QList<QRect>& apart = {}, const QList<QRect>& keep = {});
    // Where a first-start window's buttons are, from its frame's top left (`frame`: its
    // decorations); the rows at its foot when it has none.
    static QList<QRect> buttonsOf(const QWidget* window, const QMargins& frame);
    static constexpr int buttonRows = 64;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ownWindowShows(QWidget* widget);
    void bringBack();
    // Puts the first-start windows right again once the window manager has placed the
    // windows and told their frames: a frame read as they showed may not be the one
    // they end up with on a busy machine.
    void placeAgain();
    void watchFrames();

    int m_asking = 0;
    QPointer<QWidget> m_window;
    bool m_watching = false;
    bool m_userActed = false;
    QPointer<QWidget> m_actedIn;         // the window of the user's last click or key
    QList<QPointer<QWidget>> m_own;      // the windows the program opened by itself at start
    QList<QPointer<QWindow>> m_mapping;  // own windows shown over the asked one, not yet on screen
    bool m_placing = false;               // a placing pass is queued
    QList<QPointer<QWidget>> m_over;      // own windows with no place that keeps their buttons clear: above it
    QHash<QWidget*, int> m_moves;         // how often each own window was moved since it showed
    int m_watchedMs = 0;                  // how long the frames have been looked at
    bool m_watchQueued = false;
};
