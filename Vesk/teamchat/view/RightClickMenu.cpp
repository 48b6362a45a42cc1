#include "teamchat/view/RightClickMenu.h"

#include "teamchat/view/TeamMenuView.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

RightClickMenu::RightClickMenu(QWidget* target, Build build) : QObject(target), m_target(target), m_build(std::move(build))
{
    watch(target);
}

void RightClickMenu::watch(QWidget* widget)
{
    // No menu of their own either (a selectable label's Copy/Select All would open
    // over this one): whatever way a context-menu request reaches them.
    const auto take = [this](QWidget* w) {
        w->installEventFilter(this);
        w->setContextMenuPolicy(Qt::PreventContextMenu);
    };
    take(widget);
    for (QWidget* child : widget->findChildren<QWidget*>()) take(child);
}

bool RightClickMenu::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
        return false;
    case QEvent::Polish:
        // A child is watched as soon as it is made, before its own constructor has run:
        // a filter that installs (a scroll area's on its viewport) comes before this one
        // and takes the press. Once made, this one goes to the front again.
        watched->installEventFilter(this);
        return false;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool right = mouse->button() == Qt::RightButton;
        // Control-click as on a one-button mouse; Meta too, where the Control key reads as Meta.
        const bool heldClick =
            mouse->button() == Qt::LeftButton && (mouse->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (!right && !heldClick) return false;
        open(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::ContextMenu:
        // Opened on the press already; the keyboard's menu key opens it here.
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            open(static_cast<QWidget*>(watched)->mapToGlobal(QPoint(0, 0)));
        return true;
    default: return false;
    }
}

void RightClickMenu::open(const QPoint& global)
{
    if (!m_build || m_menu) return;
    m_menu = TeamMenuView::make(m_build(), m_target);
    Q_EMIT opened(m_menu);
    m_menu->popup(global);
}
