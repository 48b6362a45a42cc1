#pragma once

class QMenu;
class QSystemTrayIcon;

// The program's menus and its Esc key: in editions tromble and tavlin a tray
// item with the menu; in edition ostrilla each window takes AppMenus::menuBar.
namespace Menus {

// Puts them up once; later calls do nothing. Where no tray host runs, says so
// in the log: the program stays reachable through its windows and links.
void install();

// The tray item and its menu, when install() made them.
QSystemTrayIcon* tray();
QMenu* trayMenu();

}  // namespace Menus
