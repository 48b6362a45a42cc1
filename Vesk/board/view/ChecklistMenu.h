#pragma once
#include "board/ChecklistActions.h"

class QMenu;

// Draws a card's action entries into a menu (the detail pane's button, the
// cards' and rows' context menus).
namespace ChecklistMenu {

// Clears `menu` and fills it with the entries, submenus included.
void fill(QMenu* menu, const QList<ChecklistActions::Entry>& entries);

}  // namespace ChecklistMenu
