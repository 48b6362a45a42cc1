#include "shell/Menus.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "base/Log.h"
#include "platform/Defaults.h"
#include "shell/MenuContent.h"
#include "shell/MenuContentView.h"
#include "shell/Shortcuts.h"
#include "ui/FactoryMark.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace Menus {
namespace {

QSystemTrayIcon* g_tray = nullptr;
QMenu* g_menu = nullptr;

void redraw(MenuContentView* view)
{
    view->apply(MenuContent::rows(MenuContent::current(), MenuContent::live()));
}

void makeTray()
{
    g_menu = new QMenu();
    g_menu->setObjectName(QStringLiteral("trayMenu"));
    auto* view = new MenuContentView(g_menu, g_menu);
    QObject::connect(g_menu, &QMenu::aboutToShow, view, [view] {
        static bool watching = false;
        if (!watching) {
            watching = true;
            // While it is open the menu follows what it shows.
            const auto follow = [view] {
                if (view->menu()->isVisible()) redraw(view);
            };
            QObject::connect(&Permissions::shared(), &Permissions::accessibilityChanged, view, follow);
            QObject::connect(&Permissions::shared(), &Permissions::screenChanged, view, follow);
            QObject::connect(&AgentStore::shared(), &AgentStore::agentsChanged, view, follow);
            QObject::connect(&AgentStore::shared(), &AgentStore::modeChanged, view, follow);
            QObject::connect(&Defaults::shared(), &Defaults::changed, view, follow);
        }
        redraw(view);
    });

    g_tray = new QSystemTrayIcon(FactoryMark::menuBar(), QCoreApplication::instance());
    g_tray->setToolTip(AppName::shown());
    g_tray->setContextMenu(g_menu);
    QObject::connect(g_tray, &QSystemTrayIcon::activated, g_menu, [](QSystemTrayIcon::ActivationReason reason) {
        // A plain click opens the menu too, as the menu-bar item does.
        if (reason == QSystemTrayIcon::Trigger) g_menu->popup(QCursor::pos());
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        delete g_menu;
        g_menu = nullptr;
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Log::line(QStringLiteral("menus: no tray host; the program is reached through its windows and links"));
    // Shown even so: a tray host that starts later takes the item.
    g_tray->show();
}

}  // namespace

void install()
{
    static bool done = false;
    if (done) return;
    done = true;
    Shortcuts::install();
    // Edition ostrilla has no tray item: its windows carry AppMenus.
    if (Flavor::current() != Flavor::ostrilla) makeTray();
}

QSystemTrayIcon* tray()
{
    return g_tray;
}

QMenu* trayMenu()
{
    return g_menu;
}

}  // namespace Menus
