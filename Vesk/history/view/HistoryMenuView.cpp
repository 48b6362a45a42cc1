/*
 * Turns a list of menu items into Qt menu entries, calling itself for submenus so that nested
 * lists become nested menus.
 */
#include "history/view/HistoryMenuView.h"

#include <QAction>
#include <QMenu>

namespace HistoryMenuView {

void fill(QMenu* menu, const QList<HistoryMenuItem>& items)
{
    menu->setToolTipsVisible(true);
    for (const HistoryMenuItem& item : items) {
        switch (item.kind) {
        case HistoryMenuItem::Kind::separator: menu->addSeparator(); break;
        case HistoryMenuItem::Kind::heading: menu->addSection(item.title); break;
        case HistoryMenuItem::Kind::submenu: fill(menu->addMenu(item.title), item.items); break;
        case HistoryMenuItem::Kind::action: {
            QAction* action = menu->addAction(item.title);
            action->setEnabled(item.enabled);
            if (!item.tooltip.isEmpty()) action->setToolTip(item.tooltip);
            // An item with no checked value stays uncheckable, which is not the same as one that
            // is unchecked.
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(*item.checked);
            }
            // The callback is copied because the list may be gone when the action fires; with the
            // menu as context, the connection ends with the menu.
            if (item.run) QObject::connect(action, &QAction::triggered, menu, [run = item.run] { run(); });
            break;
        }
        }
    }
}

}  // namespace HistoryMenuView
