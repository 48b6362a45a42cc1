/*
 * Walks the menu data in order and adds the matching Qt item for each entry, calling itself for
 * submenus. The finished menu owns what was added to it, so a caller has just the one object to
 * show with popup.
 */
#include "teamchat/view/TeamMenuView.h"

#include "teamchat/view/ReactionRow.h"
#include "ui/ClosureMenuItem.h"
#include "ui/Symbols.h"

#include <QMenu>
#include <QWidgetAction>

namespace TeamMenuView {
namespace {

void fill(QMenu* menu, const TeamMenu& items)
{
    for (const TeamMenuItem& item : items) {
        switch (item.kind) {
        case TeamMenuItem::Kind::separator: menu->addSeparator(); break;
        case TeamMenuItem::Kind::reactions: {
            auto* action = new QWidgetAction(menu);
            action->setDefaultWidget(new ReactionRow(item.current, menu, item.pick));
            menu->addAction(action);
            break;
        }
        case TeamMenuItem::Kind::submenu: {
            QMenu* sub = menu->addMenu(item.title);
            if (!item.symbol.isEmpty())
                sub->menuAction()->setIcon(Symbols::icon(item.symbol, menu->palette().color(QPalette::WindowText)));
            // The same walk fills the nested menu, so submenus can go as deep as the data does.
            fill(sub, item.submenu);
            sub->setEnabled(item.enabled);
            break;
        }
        case TeamMenuItem::Kind::action: {
            auto* action = new ClosureMenuItem(item.title, item.symbol, item.run, menu);
            // An entry with no closure to run is shown disabled even if its data says enabled.
            action->setEnabled(item.enabled && item.run);
            menu->addAction(action);
            break;
        }
        }
    }
}

}  // namespace

QMenu* make(const TeamMenu& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Closing is what frees the menu, so callers must not keep the pointer past that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(menu, items);
    return menu;
}

}  // namespace TeamMenuView
