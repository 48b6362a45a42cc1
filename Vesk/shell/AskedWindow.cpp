#include "shell/AskedWindow.h"

#include "ui/EventWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <tuple>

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

// A window on screen that the first-start windows keep clear of: any but a menu,
// a tip or the desktop (the dock's panel counts, though the manager frames it not).
bool inTheWay(const QWidget* widget)
{
    if (!widget->isWindow() || !widget->isVisible()) return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop: return false;
    default: return true;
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

// The title bar and borders of a window as the window manager has told them; none
// before it has taken the window in.
QMargins decorations(const QWidget* widget)
{
    const QRect outer = widget->frameGeometry(), inner = widget->geometry();
    QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
               outer.bottom() - inner.bottom());
    if (m.isNull())
        if (const QWindow* handle = widget->windowHandle()) m = handle->frameMargins();
    return m;
}

// A window's frame on the screen: its own decorations, or, while it has none yet,
// those of a window already on screen, which its own will be like.
QRect frameOf(const QWidget* widget, const QMargins& borrowed)
{
    const QMargins own = decorations(widget);
    return widget->geometry().marginsAdded(own.isNull() ? borrowed : own);
}

QMargins someDecorations()
{
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && framed(other))
            if (const QMargins m = decorations(other); !m.isNull()) return m;
    return {};
}

// How a place scores, lower first: covering another first-start window, then the
// buttons under anything, then how much of it is under anything.
struct Score {
    qint64 apart, buttons, hidden;
    bool operator<(const Score& o) const
    {
        return std::tie(apart, buttons, hidden) < std::tie(o.apart, o.buttons, o.hidden);
    }
};

Score score(const QRect& rect, const QList<QRect>& taken, const QList<QRect>& apart, const QList<QRect>& keep)
{
    qint64 buttons = 0;
    for (const QRect& k : keep) buttons += covered(k.translated(rect.topLeft()), taken);
    return {covered(rect, apart), buttons, covered(rect, taken)};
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

QList<QRect> AskedWindow::buttonsOf(const QWidget* window, const QMargins& frame)
{
    // Every button counts, not only those at the foot: the welcome asks for each switch on its row.
    QList<QRect> out;
    const QPoint origin(frame.left(), frame.top());
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window) && !button->size().isEmpty())
            out << QRect(button->mapTo(window, QPoint(0, 0)) + origin, button->size());
    if (out.isEmpty()) {
        const int h = window->height() + frame.top() + frame.bottom();
        out << QRect(0, std::max(0, h - buttonRows), window->width() + frame.left() + frame.right(), buttonRows);
    }
    return out;
}

QRect AskedWindow::placed(const QRect& wanted, const QList<QRect>& taken, const QRect& screen, const QList<QRect>& apart,
                          const QList<QRect>& keep)
{
    QList<QRect> everything = taken;
    everything << apart;
    const QSize size = wanted.size();
    const int w = size.width(), h = size.height();
    // Kept on the screen, title bar first: a window that grew after it was placed
    // may hang past the screen's edge.
    const auto onScreen = [&](QRect rect) {
        rect.moveLeft(std::clamp(rect.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - w)));
        rect.moveTop(std::clamp(rect.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - h)));
        return rect;
    };
    QRect chosen = onScreen(wanted);
    Score best = score(chosen, everything, apart, keep);
    if (best.apart == 0 && best.buttons == 0 && best.hidden == 0) return chosen;
    constexpr int gap = 12;
    QList<int> xs{screen.left() + gap, screen.right() + 1 - gap - w};
    QList<int> ys{screen.top() + gap, screen.bottom() + 1 - gap - h};
    for (const QRect& t : std::as_const(everything)) {
        xs << t.right() + 1 + gap << t.left() - gap - w << t.left();
        ys << t.top() << t.bottom() + 1 + gap << t.top() - gap - h;
        // A button just below it or beside it, the rest of the window behind it.
        for (const QRect& k : keep) {
            ys << t.bottom() + 1 + gap - k.top();
            xs << t.right() + 1 + gap - k.left() << t.left() - gap - k.right() - 1;
        }
    }
    for (const int y : std::as_const(ys))
        for (const int x : std::as_const(xs)) {
            const QRect rect = onScreen(QRect(QPoint(x, y), size));
            const Score here = score(rect, everything, apart, keep);
            if (here < best) {
                best = here;
                chosen = rect;
            }
        }
    return chosen;
}

void AskedWindow::ownWindowShows(QWidget* widget)
{
    // At start, or while an earlier one of them is still open (the wizard after the welcome's Later).
    m_own.removeAll(nullptr);
    bool open = false;
    for (const QPointer<QWidget>& w : std::as_const(m_own)) open = open || (w != widget && w->isVisible());
    // Once the user has acted, only what a first-start window opens is one of them: a
    // question another window asks (team chat's "End the call?") is that window's.
    if (m_userActed && (!open || !m_own.contains(m_actedIn))) return;
    if (!m_own.contains(widget)) m_own << widget;

    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Frames are known only for windows already on screen; theirs stands for the newcomer's.
        const QMargins frame = someDecorations();
        QList<QRect> taken, apart;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == widget || !inTheWay(other)) continue;
            (m_own.contains(other) ? apart : taken) << (framed(other) ? frameOf(other, frame) : other->geometry());
        }
        widget->ensurePolished();
        const QSize size = (widget->size().isValid() ? widget->size() : widget->sizeHint()).grownBy(frame);
        // A window never moved is about to be put in the middle (a dialog centres itself as it shows).
        QRect wanted(widget->pos(), size);
        if (!widget->testAttribute(Qt::WA_Moved)) wanted.moveCenter(screen->availableGeometry().center());
        const QRect rect = placed(wanted, taken, screen->availableGeometry(), apart, buttonsOf(widget, frame));
        if (rect != wanted) widget->move(rect.topLeft());
    }
    m_moves.remove(widget);
    m_watchedMs = 0;
    watchFrames();

    if (!m_window || widget == m_window || !m_window->isVisible()) return;
    // It comes up behind the asked window: without the keyboard, and the asked window is
    // raised again once the window manager has put the newcomer on screen (on top).
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QWindow* handle = widget->windowHandle()) m_mapping << handle;
    QTimer::singleShot(0, this, &AskedWindow::bringBack);
}

void AskedWindow::placeAgain()
{
    m_placing = false;
    m_own.removeAll(nullptr);
    if (m_userActed || m_own.isEmpty()) return;
    const QMargins frame = someDecorations();
    // The smallest first: the alert finds a corner before the welcome takes the room.
    QList<QWidget*> order;
    for (const QPointer<QWidget>& own : std::as_const(m_own)) order << own.data();
    std::stable_sort(order.begin(), order.end(), [](const QWidget* a, const QWidget* b) {
        return qint64(a->width()) * a->height() < qint64(b->width()) * b->height();
    });
    QList<QRect> apart;
    for (QWidget* widget : std::as_const(order)) {
        if (!widget->isVisible()) continue;
        const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        const QRect now = frameOf(widget, frame);
        if (!screen) {
            apart << now;
            continue;
        }
        // What it must keep clear of: every other window on screen but the first-start
        // windows after it, which make way for it in their turn.
        QList<QRect> taken;
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == widget || !inTheWay(other) || m_own.contains(other)) continue;
            taken << (framed(other) ? frameOf(other, frame) : other->geometry());
        }
        QRect rect = now;
        // A manager that will not have it where it is sent is not chased for ever.
        const QMargins own = decorations(widget);
        const QList<QRect> buttons = buttonsOf(widget, own.isNull() ? frame : own);
        if (m_moves.value(widget) < 6) rect = placed(now, taken, screen->availableGeometry(), apart, buttons);
        if (rect.topLeft() != now.topLeft()) {
            ++m_moves[widget];
            widget->move(rect.topLeft());
        }
        apart << rect;
        // Nowhere to keep its buttons clear (the asked window fills the screen): it stays
        // above the asked window, which keeps the keyboard.
        const bool over = m_window && m_window->isVisible()
            && score(rect, {frameOf(m_window, frame)}, {}, buttons).buttons > 0;
        if (over != m_over.contains(widget)) {
            if (over) m_over << widget;
            else m_over.removeAll(widget);
            QTimer::singleShot(0, this, &AskedWindow::bringBack);
        }
    }
}

void AskedWindow::watchFrames()
{
    // The manager's placing arrives as moves, but a frame it only decorates sends
    // none: looked at again at growing intervals for a while after a window shows.
    constexpr int watchMs = 10000, firstMs = 50, mostMs = 1600;
    if (m_watchQueued || m_watchedMs >= watchMs) return;
    m_watchQueued = true;
    const int wait = std::min(mostMs, std::max(firstMs, m_watchedMs));
    QTimer::singleShot(wait, this, [this, wait] {
        m_watchQueued = false;
        m_watchedMs += wait;
        if (m_userActed) return;
        placeAgain();
        watchFrames();
    });
}

void AskedWindow::bringBack()
{
    if (!m_window || !m_window->isVisible()) return;
    m_window->raise();
    m_window->activateWindow();
    m_over.removeAll(nullptr);
    for (const QPointer<QWidget>& over : std::as_const(m_over))
        if (over->isVisible()) over->raise();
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
    case QEvent::Move:
    case QEvent::Resize: {
        // The manager placed or decorated a window the first-start windows keep clear of.
        if (m_userActed || m_placing || m_own.isEmpty() || !watched->isWidgetType()) break;
        auto* widget = static_cast<QWidget*>(watched);
        if (!inTheWay(widget)) break;
        m_placing = true;
        QTimer::singleShot(0, this, &AskedWindow::placeAgain);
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
            m_actedIn = eventWindow(watched);
        }
        break;
    case QEvent::WindowActivate:
        // A window asked for after the user took over (a flag handed on by a second
        // start) is in front only until the user goes to another window: the keyboard
        // is never taken back from where they type.
        if (m_userActed && m_window && watched->isWidgetType() && watched != m_window.data()
            && static_cast<QWidget*>(watched)->isWindow())
            m_window = nullptr;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
