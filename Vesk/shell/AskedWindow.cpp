#include "shell/AskedWindow.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <limits>

namespace {

// A window with a title bar of its own: not a menu, tip, splash or tool panel.
bool framed(const QWidget* widget)
{
    if (!widget->isWindow()) return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Tool:
    case Qt::Desktop: return false;
    default: return !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
    }
}

qint64 covered(const QRect& rect, const QList<QRect>& taken)
{
    qint64 area = 0;
    for (const QRect& t : taken) {
        const QRect both = rect.intersected(t);
        if (!both.isEmpty()) area += qint64(both.width()) * both.height();
    }
    return area;
}

}  // namespace

AskedWindow::AskedWindow(QObject* parent) : QObject(parent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    m_watching = true;
    qApp->installEventFilter(this);
}

AskedWindow::~AskedWindow()
{
    if (m_watching) qApp->removeEventFilter(this);
}

void AskedWindow::asked(const std::function<void()>& open)
{
    ++m_asking;
    open();
    --m_asking;
}

QRect AskedWindow::placed(const QRect& wanted, const QList<QRect>& taken, const QRect& screen)
{
    if (covered(wanted, taken) == 0) return wanted;
    constexpr int gap = 12;
    const QSize size = wanted.size();
    QList<QPoint> spots;
    for (const QRect& t : taken) {
        spots << QPoint(t.right() + 1 + gap, t.top()) << QPoint(t.left() - gap - size.width(), t.top())
              << QPoint(t.left(), t.bottom() + 1 + gap) << QPoint(t.left(), t.top() - gap - size.height());
    }
    spots << screen.topLeft() + QPoint(gap, gap) << QPoint(screen.right() - gap - size.width(), screen.top() + gap)
          << QPoint(screen.left() + gap, screen.bottom() - gap - size.height())
          << QPoint(screen.right() - gap - size.width(), screen.bottom() - gap - size.height());
    QRect best = wanted;
    qint64 least = covered(wanted, taken);
    for (const QPoint& spot : spots) {
        // Kept on the screen, title bar first.
        QRect rect(spot, size);
        rect.moveLeft(std::clamp(rect.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
        rect.moveTop(std::clamp(rect.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
        const qint64 area = covered(rect, taken);
        if (area < least) {
            least = area;
            best = rect;
        }
        if (least == 0) break;
    }
    return best;
}

void AskedWindow::ownWindowShows(QWidget* widget)
{
    // At start, or while an earlier one of them is still open (the wizard after the welcome's Later).
    m_own.removeAll(nullptr);
    bool open = false;
    for (const QPointer<QWidget>& w : std::as_const(m_own)) open = open || (w != widget && w->isVisible());
    if (m_userActed && !open) return;
    if (!m_own.contains(widget)) m_own << widget;

    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Frames are known only for windows already on screen; theirs stands for the newcomer's.
        QMargins frame;
        QList<QRect> taken;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == widget || !other->isVisible() || !framed(other)) continue;
            const QRect outer = other->frameGeometry();
            const QRect inner = other->geometry();
            if (outer != inner)
                frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                 outer.bottom() - inner.bottom());
            taken << outer;
        }
        widget->ensurePolished();
        const QSize size = (widget->size().isValid() ? widget->size() : widget->sizeHint()).grownBy(frame);
        // A window never moved is about to be put in the middle (a dialog centres itself as it shows).
        QRect wanted(widget->pos(), size);
        if (!widget->testAttribute(Qt::WA_Moved)) wanted.moveCenter(screen->availableGeometry().center());
        const QRect rect = placed(wanted, taken, screen->availableGeometry());
        if (rect != wanted) widget->move(rect.topLeft());
    }

    if (!m_window || widget == m_window || !m_window->isVisible()) return;
    // It comes up behind the asked window: without the keyboard, and the asked window is
    // raised again once the window manager has put the newcomer on screen (on top).
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QWindow* handle = widget->windowHandle()) m_mapping << handle;
    QTimer::singleShot(0, this, &AskedWindow::bringBack);
}

void AskedWindow::bringBack()
{
    if (!m_window || !m_window->isVisible()) return;
    m_window->raise();
    m_window->activateWindow();
}

bool AskedWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show: {
        if (!watched->isWidgetType()) break;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip) break;
        if (m_asking > 0) {
            m_window = widget;
            break;
        }
        if (framed(widget)) ownWindowShows(widget);
        else if (m_window && widget != m_window && m_window->isVisible()) QTimer::singleShot(0, this, &AskedWindow::bringBack);
        break;
    }
    case QEvent::Expose: {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !window->isExposed() || !m_mapping.contains(window)) break;
        m_mapping.removeAll(window);
        m_mapping.removeAll(nullptr);
        QTimer::singleShot(0, this, &AskedWindow::bringBack);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // The user has taken over: what opens from now on comes forward as usual.
        if (m_asking == 0) {
            m_window = nullptr;
            m_userActed = true;
            m_mapping.clear();
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
