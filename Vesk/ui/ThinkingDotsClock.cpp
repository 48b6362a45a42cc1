#include "ui/ThinkingDotsClock.h"

#include "base/Owner.h"
#include <QEvent>
#include <QWidget>

ThinkingDotsClock& ThinkingDotsClock::shared()
{
    return Owner::current().get<ThinkingDotsClock>([] { return new ThinkingDotsClock; });
}

ThinkingDotsClock::ThinkingDotsClock()
{
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &ThinkingDotsClock::step);
}

bool ThinkingDotsClock::showing(const QWidget* widget)
{
    return widget && widget->isVisible() && !widget->window()->isMinimized();
}

bool ThinkingDotsClock::uncovered(const QWidget* widget)
{
    // Scrolled away or under another widget of its window: nothing of it is drawn.
    return showing(widget) && !widget->visibleRegion().isEmpty();
}

bool ThinkingDotsClock::moving(const QWidget* widget) const
{
    return m_followers.contains(widget) && showing(widget) && m_timer.isActive();
}

void ThinkingDotsClock::follow(QWidget* widget, std::function<void()> step, int every)
{
    const bool known = m_followers.contains(widget);
    m_followers.insert(widget, Follower{widget, std::move(step), qMax(1, every)});
    if (!known) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this, widget] {
            m_followers.remove(widget);
            recheck();
        });
    }
    if (widget->isVisible()) watchWindow(widget);
    recheck();
}

void ThinkingDotsClock::unfollow(QWidget* widget)
{
    if (!m_followers.remove(widget)) return;
    widget->removeEventFilter(this);
    disconnect(widget, &QObject::destroyed, this, nullptr);
    recheck();
}

void ThinkingDotsClock::watchWindow(QWidget* widget)
{
    // A window that is minimised stays visible to Qt: only its state says so.
    QWidget* window = widget->window();
    if (window == widget || m_windows.contains(window)) return;
    m_windows.insert(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
}

bool ThinkingDotsClock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (m_followers.contains(static_cast<QWidget*>(watched))) watchWindow(static_cast<QWidget*>(watched));
        recheck();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        recheck();
        break;
    case QEvent::Paint:
        // A mark drawn again after the clock stopped for want of an uncovered one
        // (scrolled back, uncovered): the clock goes on.
        if (!m_timer.isActive() && m_followers.contains(static_cast<QWidget*>(watched))) recheck();
        break;
    default:
        break;
    }
    return false;
}

void ThinkingDotsClock::recheck()
{
    bool any = false;
    for (const Follower& f : std::as_const(m_followers))
        if (showing(f.widget)) {
            any = true;
            break;
        }
    if (any && !m_timer.isActive()) m_timer.start();
    if (!any) m_timer.stop();
}

void ThinkingDotsClock::step()
{
    ++m_steps;
    // A step may show, hide or drop followers: walk a copy.
    const auto followers = m_followers;
    bool any = false;
    for (const Follower& f : followers) {
        if (!uncovered(f.widget)) continue;
        any = true;
        if (m_steps % quint64(f.every) == 0 && f.step) f.step();
    }
    if (!any) m_timer.stop();
}
