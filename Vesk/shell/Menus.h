#pragma once
#include <functional>

class QMenu;
class QObject;
class QSystemTrayIcon;
class QWidget;

// The program's menus and its Esc key: in editions tromble and tavlin a tray
// item with the menu, or, where no tray host runs, a small window holding that
// menu; in edition ostrilla each window takes AppMenus::menuBar.
namespace Menus {

// Hands each long-lived object that holds widgets, in the order made, to its owner.
using Keep = std::function<void(QObject*)>;

// Puts them up once; later calls do nothing. Where no tray host runs, shows the
// menu in a window of its own and says so in the log. Without `keep` the
// objects stay with the application object.
void install(const Keep& keep = {});

// The tray item and its menu, when install() made them.
QSystemTrayIcon* tray();
QMenu* trayMenu();
// The window holding the menu, made when no tray host ran at start.
QWidget* menuWindow();
// Brings that window forward when there is one.
void showMenuWindow();

}  // namespace Menus
