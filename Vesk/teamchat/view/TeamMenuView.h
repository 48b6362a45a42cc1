#pragma once
#include "teamchat/TeamMenuItem.h"

class QMenu;
class QWidget;

// Turns a menu built as data into a real menu: actions, separators,
// submenus, and the reaction row as a widget item.
namespace TeamMenuView {

// A new menu that deletes itself once closed.
QMenu* make(const TeamMenu& items, QWidget* parent = nullptr);

}  // namespace TeamMenuView
