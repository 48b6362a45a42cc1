#pragma once
#include "shell/MenuContent.h"

#include <QList>
#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

// The menus of edition ostrilla, which runs as an ordinary windowed program:
// a menu bar that any of its windows takes. The menus as data first, so tests
// check them; the bar draws them afresh each time a menu opens.
namespace AppMenus {

struct Menu {
    QString title;
    QList<MenuContent::Row> rows;
};

struct WindowEntry {
    QString id;
    QString title;
    bool active = false;
};

struct State {
    QString appName;
    bool overlayVisible = false;
    QList<WindowEntry> windows;  // the program's open windows, for the Window menu
};

struct Actions {
    std::function<void()> openSettings, openSetupChecklist, newChat, newMission, showHub, quit, closeWindow, minimize;
    std::function<void(bool)> setOverlayVisible;
    std::function<void(const QString& path)> openSite;
    std::function<void()> openFeedbackPage;
    std::function<void(const QString& id)> raiseWindow;
};

QList<Menu> menus(const State& state, const Actions& actions);

// The state and actions of the running program, for the window that owns the bar.
State current(QWidget* window);
Actions live(QWidget* window);

// A menu bar for `window` (its parent), kept current each time a menu opens.
QMenuBar* menuBar(QWidget* window);

// Whether `window` takes the bar: an ordinary window of the program without a parent.
bool takesBar(const QWidget* window);
// Gives `window` its bar, above its content, once; answers the bar it has.
QMenuBar* attach(QWidget* window);
// From now on every window that takes the bar gets it as it is first shown, so the
// views need not know about the menus. Later calls do nothing.
void followWindows();

}  // namespace AppMenus
