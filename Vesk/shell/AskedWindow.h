#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// Keeps the window a flag or a link asked for in front of the windows the
// program opens by itself at first start (the welcome, the persona setup, the
// needs alert): each of those that shows later is put behind it, until the user
// clicks or types anywhere.
class AskedWindow : public QObject {
    Q_OBJECT
public:
    explicit AskedWindow(QObject* parent = nullptr);
    ~AskedWindow() override;

    // Runs `open` as asked for by the user: the last window it shows is the one kept in front.
    void asked(const std::function<void()>& open);
    // Wraps `open` so that every call runs through asked().
    template <typename... Args>
    std::function<void(Args...)> wrap(std::function<void(Args...)> open)
    {
        if (!open) return open;
        return [this, open = std::move(open)](Args... args) { asked([&] { open(args...); }); };
    }
    QWidget* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_asking = 0;
    QPointer<QWidget> m_window;
    bool m_watching = false;
};
