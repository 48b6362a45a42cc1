/*
 * Runs a callback at once when the window has no native handle or is already exposed, and
 * otherwise from a Waiter, a child of the native window, at the first exposure or the time limit,
 * whichever comes first.
 */
#include "ui/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace FirstFrame {

namespace {

// Waits for the window's exposure, then calls once its handling is over.
class Waiter : public QObject {
public:
    Waiter(QWindow* window, std::function<void()> then, int limitMs) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(limitMs, this, [this] { done(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) QTimer::singleShot(0, this, [this] { done(); });
        return false;
    }

private:
    void done()
    {
        // Several exposures and the limit can each lead here; m_then is emptied before the call,
        // so it runs once even if the callback re-enters the event loop.
        if (m_then) std::exchange(m_then, {})();
        deleteLater();
    }
    std::function<void()> m_then;
};

}  // namespace

void after(QWidget* window, std::function<void()> then, int limitMs)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed()) {
        if (then) then();
        return;
    }
    new Waiter(handle, std::move(then), limitMs);
}

}  // namespace FirstFrame
