#include "ui/WindowFill.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
    window->setGeometry(frame.marginsRemoved(decorations));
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
