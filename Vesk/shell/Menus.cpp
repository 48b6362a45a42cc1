#include "shell/Menus.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "base/Log.h"
#include "calls/AgentCall.h"
#include "shell/AppMenus.h"
#include "shell/MenuContent.h"
#include "shell/MenuContentView.h"
#include "shell/Shortcuts.h"
#include "ui/FactoryMark.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QScreen>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

namespace Menus {
namespace {

QPointer<QSystemTrayIcon> g_tray;
QPointer<QMenu> g_menu;
QPointer<QWidget> g_window;

// Made with no parent and handed to the owner; without one the application object keeps it.
void hand(QObject* object, const Keep& keep)
{
    if (keep) keep(object);
    else if (!object->isWidgetType()) object->setParent(QCoreApplication::instance());
}

void redraw(MenuContentView* view)
{
    view->apply(MenuContent::rows(MenuContent::current(), MenuContent::live()));
}

// The mark in the window's text colour, for a window of its own.
QPixmap tintedMark(const QWidget* on)
{
    QImage mark = FactoryMark::image(2);
    QPainter p(&mark);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mark.rect(), on->palette().color(QPalette::WindowText));
    p.end();
    mark.setDevicePixelRatio(2);
    return QPixmap::fromImage(mark);
}

// No tray host: the menu-bar item's menu in a small window of its own, as its menu bar.
void makeWindow(const Keep& keep)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("menuWindow"));
    window->setWindowTitle(AppName::shown());
    window->setWindowIcon(FactoryMark::menuBar());
    // Closing only hides it: a second launch brings it back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuWindowBar"));
    bar->setNativeMenuBar(false);
    g_menu->setTitle(AppName::shown());
    bar->addMenu(g_menu);
    layout->setMenuBar(bar);
    auto* row = new QHBoxLayout;
    auto* mark = new QLabel(window);
    mark->setObjectName(QStringLiteral("menuWindowMark"));
    mark->setPixmap(tintedMark(window));
    auto* name = new QLabel(AppName::shown(), window);
    row->addWidget(mark);
    row->addWidget(name, 1);
    layout->addLayout(row);
    // Never shorter than what it holds, whatever the style and fonts make of it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    window->ensurePolished();
    layout->activate();
    window->resize(std::max(240, window->minimumSizeHint().width()), window->sizeHint().height());
    // The menu's actions exist only while it is open; the window takes the quit key itself.
    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), window);
    quit->setObjectName(QStringLiteral("menuWindowQuit"));
    QObject::connect(quit, &QShortcut::activated, window, [] { MenuContent::live().quit(); });
    // Once the menu has been open its own Quit holds the same key; the two would cancel out.
    QObject::connect(quit, &QShortcut::activatedAmbiguously, window, [] { MenuContent::live().quit(); });
    // It stands for the tray's item: never under a window the program opens, in the
    // corner where those windows keep the least of their own.
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        constexpr int gap = 12, titleBar = 32;
        const QRect area = screen->availableGeometry();
        window->move(area.left() + gap, area.bottom() + 1 - gap - titleBar - window->height());
    }
    g_window = window;
    hand(window, keep);
    window->show();
}

void makeTray(const Keep& keep)
{
    g_menu = new QMenu();
    g_menu->setObjectName(QStringLiteral("trayMenu"));
    QMenu* menu = g_menu;
    hand(menu, keep);
    auto* view = new MenuContentView(menu, menu);
    QObject::connect(menu, &QMenu::aboutToShow, view, [view] {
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
            MenuContent::followSettings(view, follow);
        }
        redraw(view);
    });

    g_tray = new QSystemTrayIcon(FactoryMark::tray());
    QSystemTrayIcon* tray = g_tray;
    hand(tray, keep);
    tray->setToolTip(AppName::shown());
    tray->setContextMenu(menu);
    QObject::connect(tray, &QSystemTrayIcon::activated, menu, [menu](QSystemTrayIcon::ActivationReason reason) {
        // A plain click opens the menu too, as the menu-bar item does.
        if (reason == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
    });
    // A call in progress shows on the item (a red dot, the tooltip) and first in its menu.
    AgentCall::whenMade(tray, [tray, view](AgentCall& call) {
        QObject::connect(&call, &AgentCall::changed, tray, [tray, view, &call] {
            const bool on = call.chat().has_value();
            const QString tip = on ? AppName::shown() + QStringLiteral(": on a call with ") + call.name() : AppName::shown();
            if (tray->toolTip() != tip) {
                tray->setIcon(on ? FactoryMark::trayOnCall() : FactoryMark::tray());
                tray->setToolTip(tip);
            }
            if (view->menu()->isVisible()) redraw(view);
        });
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Log::line(QStringLiteral("menus: no tray host; the menu is in a window of its own"));
        makeWindow(keep);
    }
    // Shown even so: a tray host that starts later takes the item.
    tray->show();
}

}  // namespace

void install(const Keep& keep)
{
    static bool done = false;
    if (done) return;
    done = true;
    Shortcuts::install();
    // Edition ostrilla has no tray item: its windows carry AppMenus.
    if (Flavor::current() == Flavor::ostrilla) AppMenus::followWindows();
    else makeTray(keep);
}

QSystemTrayIcon* tray()
{
    return g_tray;
}

QMenu* trayMenu()
{
    return g_menu;
}

QWidget* menuWindow()
{
    return g_window;
}

void showMenuWindow()
{
    if (!g_window) return;
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

}  // namespace Menus
