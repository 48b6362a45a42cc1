#include "ui/WindowFill.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowFill {
namespace {
struct Entry {
    QRect frame;  // the window's geometry before it was filled
    QMetaObject::Connection gone;
};
QHash<const QWidget*, Entry>& entries()
{
    static QHash<const QWidget*, Entry> e;
    return e;
}
QPointer<QWidget>& panelSlot()
{
    static QPointer<QWidget> p;
    return p;
}

// The title bar and borders the window manager draws around the window, as known now.
QMargins decorations(const QWidget* window)
{
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The same, asked of the platform window when the widget knows none: the widget's own
// copy is brought up to date only by a move or a resize, and a manager that takes the
// window in where it already is sends neither.
QMargins managersDecorations(const QWidget* window)
{
    const QMargins known = decorations(window);
    if (!known.isNull()) return known;
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : known;
}

QRect outerFrame(const QWidget* window)
{
    return window->geometry().marginsAdded(managersDecorations(window));
}

bool managerDecorates(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    return !flags.testFlag(Qt::FramelessWindowHint) && !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

// A window filled before the window manager took it in has no decorations yet, so its
// title bar would land above the screen: it is filled again once they are known. The
// manager may still carry out what was asked before it took the window in after that,
// so for a short while from then on the window is put back to the target each time its
// frame is not, a few times at most, out of the event's handling; a click or a key
// means the user has it. A manager that takes the window in where it already is sends
// no move or resize, so the decorations are also looked for at growing intervals.
class RefillOnceDecorated : public QObject {
public:
    RefillOnceDecorated(QWidget* window, const QRect& frame) : QObject(window), m_window(window), m_frame(frame)
    {
        window->installEventFilter(this);
        m_look.setSingleShot(true);
        QObject::connect(&m_look, &QTimer::timeout, this, [this] {
            if (!check()) return;
            // Once the decorations are known, the manager's later moves arrive as events.
            if (m_decorated) return;
            m_waited += m_look.interval();
            if (m_waited < watchMs) m_look.start(std::min(m_look.interval() * 2, maxLookMs));
            else done();
        });
        m_look.start(firstLookMs);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::NonClientAreaMouseButtonPress) {
            done();
            return false;
        }
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) check();
        return false;
    }

private:
    // Puts the window right when its decorations are known and its frame is not the
    // target; false once the watch is over.
    bool check()
    {
        // Put back meanwhile: nothing left to do.
        if (!entries().contains(m_window)) {
            done();
            return false;
        }
        if (managersDecorations(m_window).isNull()) return true;
        if (!m_decorated) {
            m_decorated = true;
            QTimer::singleShot(watchMs, this, [this] { done(); });
        }
        if (outerFrame(m_window) != m_frame && !m_pending && m_tries < maxTries) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                const QMargins known = managersDecorations(m_window);
                if (outerFrame(m_window) == m_frame || known.isNull()) return;
                ++m_tries;
                m_window->setGeometry(m_frame.marginsRemoved(known));
            });
        }
        return true;
    }
    void done()
    {
        if (m_over) return;
        m_over = true;
        m_look.stop();
        m_window->removeEventFilter(this);
        deleteLater();
    }
    // A loaded machine's window manager may take seconds over what was asked before.
    static constexpr int maxTries = 6;
    static constexpr int watchMs = 10000;
    static constexpr int firstLookMs = 50;
    static constexpr int maxLookMs = 1600;
    QWidget* m_window;
    QRect m_frame;
    QTimer m_look;
    int m_waited = 0;
    bool m_decorated = false;
    bool m_pending = false;
    bool m_over = false;
    int m_tries = 0;
};
}  // namespace

QRect target(const QRect& visible, const std::optional<QRect>& panel)
{
    QRect out = visible;
    if (!panel || !panel->intersects(visible)) return out;
    const int visibleMinX = visible.x(), visibleMaxX = visible.x() + visible.width();
    const int panelMinX = panel->x(), panelMaxX = panel->x() + panel->width();
    int left = visibleMinX, width = visible.width();
    if (visible.x() * 2 + visible.width() < panelMinX * 2 + panel->width()) {
        width = panelMinX - dockGap - visibleMinX;  // the panel is on the right
    } else {
        left = panelMaxX + dockGap;  // the panel is on the left
        width = visibleMaxX - left;
    }
    width = qMax(width, minimumWidth);
    out.setRect(left, visible.y(), width, visible.height());
    return out;
}

void toggle(QWidget* widget)
{
    if (!widget) return;
    QWidget* window = widget->window();
    QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;

    auto& map = entries();
    if (map.contains(window)) {
        const Entry entry = map.take(window);
        QObject::disconnect(entry.gone);
        window->setGeometry(entry.frame);
        return;
    }

    std::optional<QRect> panel;
    if (QWidget* p = panelSlot(); p && p->isVisible()) panel = p->frameGeometry();
    const QRect frame = target(screen->availableGeometry(), panel);

    // A destroyed window's entry must not be taken for a later window at the same address.
    Entry entry{window->geometry(), QObject::connect(window, &QObject::destroyed, [window] { entries().remove(window); })};
    map.insert(window, entry);
    if (window->isMaximized() || window->isFullScreen()) window->showNormal();
    // The target is the outer frame; the window's own geometry excludes the title bar and borders.
    const QMargins known = decorations(window);
    window->setGeometry(frame.marginsRemoved(known));
    if (known.isNull() && managerDecorates(window)) new RefillOnceDecorated(window, frame);
}

bool isFilled(const QWidget* window)
{
    return window && entries().contains(window->window());
}

QHash<const QWidget*, QRect> before()
{
    QHash<const QWidget*, QRect> out;
    for (auto it = entries().cbegin(); it != entries().cend(); ++it) out.insert(it.key(), it.value().frame);
    return out;
}

void setDockPanel(QWidget* panel)
{
    panelSlot() = panel;
}

QWidget* dockPanel()
{
    return panelSlot();
}

}  // namespace WindowFill
