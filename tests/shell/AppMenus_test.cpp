/*
 * Checks the application menus at three levels: the menus as plain data built from a state and a
 * set of callbacks, the bar made from them for one window, and the install that gives windows a
 * bar as they are shown. The data tests need no window and look rows up by id. The install tests
 * reset the process state, set VESK_FLAVOR and only then install, and they read each window's bar
 * back through barOf. The same plain window gets a bar under one flavor and none under the other.
 */
#include "shell/AppMenus.h"

#include "app/AppName.h"
#include "history/view/HistoryWindow.h"
#include "hub/view/AgentWindows.h"
#include "shell/Menus.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Flattens rows to their titles, with "---" for a separator, so one comparison checks texts, order
// and grouping together.
QStringList titles(const QList<MenuContent::Row>& rows)
{
    QStringList out;
    for (const auto& r : rows) out << (r.kind == MenuContent::Kind::separator ? QStringLiteral("---") : r.title);
    return out;
}

// The titles of the bar AppMenus gave the window; empty when it has none.
QStringList barOf(const QWidget* window)
{
    QStringList out;
    // Direct children only: a bar deeper down belongs to a nested widget, not to this window.
    const QList<QMenuBar*> bars = window->findChildren<QMenuBar*>("appMenuBar", Qt::FindDirectChildrenOnly);
    // A duplicate bar yields a list that equals neither the full set of titles nor the empty one,
    // so either expectation fails on it.
    if (bars.size() > 1) return {"more than one bar"};
    if (bars.isEmpty()) return out;
    for (QAction* a : bars.first()->actions()) out << a->text();
    return out;
}

}  // namespace

TEST(AppMenus, TheMenusInOrder)
{
    AppMenus::State s;
    s.appName = "Quindle";
    s.windows = {{"1", "Team chat", true}, {"2", "Workspace", false}};
    const auto menus = AppMenus::menus(s, {});
    // Stops the test here on a wrong count, as the lines below index up to menus[3].
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[0].title, "Quindle");
    EXPECT_EQ(titles(menus[0].rows), (QStringList{"Settings…", "Setup Checklist…", "---", "Quit Quindle"}));
    EXPECT_EQ(menus[1].title, "File");
    EXPECT_EQ(titles(menus[1].rows), (QStringList{"New Chat", "New Mission", "---", "Close Window"}));
    EXPECT_EQ(menus[2].title, "Window");
    // The first "Workspace" is the fixed item; the last two rows are the titles from s.windows, in
    // the order given there.
    EXPECT_EQ(titles(menus[2].rows),
              (QStringList{"Workspace", "Floating icon", "---", "Minimize", "---", "Team chat", "Workspace"}));
    EXPECT_EQ(menus[3].title, "Help");
    EXPECT_EQ(titles(menus[3].rows),
              (QStringList{"Quindle Help", "Keyboard Shortcuts", "Setup Checklist…", "---", "Send Feedback…"}));

    // The number is an index into menus; empty keys mean the row has no shortcut.
    struct Key { int menu; const char* id; const char* keys; } keys[] = {
        {0, "settings", "Ctrl+,"}, {1, "newChat", "Ctrl+N"}, {1, "newMission", "Shift+Ctrl+N"},
        {3, "keyboardShortcuts", "Ctrl+/"}, {0, "setupChecklist", ""},
    };
    for (const Key& k : keys) EXPECT_EQ(MenuContent::find(menus[k.menu].rows, k.id)->keys, k.keys) << k.id;
    // The row's id is "window:" followed by the id in the state, and its check mark comes from the
    // true given for "1".
    EXPECT_TRUE(MenuContent::find(menus[2].rows, "window:1")->checked);
}

TEST(AppMenus, ActionsReachTheirTargets)
{
    AppMenus::State s;
    s.appName = "Quindle";
    s.overlayVisible = true;
    QStringList calls;
    AppMenus::Actions a;
    a.openSite = [&](const QString& path) { calls << "site " + path; };
    // The bool is written as a digit. With overlayVisible true the item asks for the opposite,
    // false, which is recorded as "overlay 0".
    a.setOverlayVisible = [&](bool on) { calls << QString("overlay %1").arg(on); };
    a.openSetupChecklist = [&] { calls << "setup"; };
    const auto menus = AppMenus::menus(s, a);
    EXPECT_TRUE(MenuContent::find(menus[2].rows, "floatingIcon")->checked);
    for (const auto& [menu, id] : {std::pair{3, "help"}, {3, "keyboardShortcuts"}, {2, "floatingIcon"},
                                   {0, "setupChecklist"}, {3, "helpSetupChecklist"}})
        MenuContent::find(menus[menu].rows, id)->action();
    // The calls come in the order the ids were run; "setup" appears twice because two menus carry
    // that item, each under its own id.
    EXPECT_EQ(calls, (QStringList{"site help/", "site help/#shortcuts", "overlay 0", "setup", "setup"}));
}

TEST(AppMenus, AWindowTakesTheBar)
{
    QMainWindow window;
    window.setWindowTitle("Team chat");
    window.setMenuBar(AppMenus::menuBar(&window));
    QStringList menuTitles;
    for (QAction* a : window.menuBar()->actions()) menuTitles << a->text();
    EXPECT_EQ(menuTitles, (QStringList{AppName::shown(), "File", "Window", "Help"}));
    QMenu* file = window.menuBar()->actions()[1]->menu();
    ASSERT_NE(file, nullptr);
    QAction* close = file->findChild<QAction*>("closeWindow");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->shortcut(), QKeySequence("Ctrl+W"));

    window.show();
    close->trigger();
    EXPECT_FALSE(window.isVisible());

    window.resize(480, 120);
    Render::save(Render::grab(&window, {480, 120}), "app-menus-bar");
}

TEST(AppMenus, EveryWindowOfOstrillaTakesTheBarAsItIsShown)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    Menus::install();
    const QStringList full{AppName::shown(), "File", "Window", "Help"};

    // The program's own windows: none of them knows about the menus.
    AgentWindows::show();
    ASSERT_NE(AgentWindows::window(), nullptr);
    EXPECT_EQ(barOf(AgentWindows::window()), full);
    HistoryWindow::toggle();
    ASSERT_NE(HistoryWindow::existing(), nullptr);
    EXPECT_EQ(barOf(HistoryWindow::existing()), full);

    // Any window: with a layout the bar takes its menu-bar place; without one, a layout is made for it.
    QWidget laidOut;
    auto* layout = new QVBoxLayout(&laidOut);
    layout->addWidget(new QLabel("content"));
    QWidget bare;
    QMainWindow main;
    // The cast gives the braced list one element type; QWidget and QMainWindow pointers mixed
    // could not be deduced.
    for (QWidget* w : {&laidOut, &bare, static_cast<QWidget*>(&main)}) {
        w->setWindowTitle("Some window");
        w->show();
        EXPECT_EQ(barOf(w), full);
    }
    EXPECT_EQ(layout->menuBar()->objectName(), "appMenuBar");
    EXPECT_EQ(main.menuBar()->objectName(), "appMenuBar");
    ASSERT_NE(bare.layout(), nullptr);
    EXPECT_EQ(bare.layout()->menuBar()->objectName(), "appMenuBar");

    // Shown again: still one bar. Its Workspace item reaches the hub.
    laidOut.hide();
    laidOut.show();
    EXPECT_EQ(barOf(&laidOut), full);
    // Hidden first, so that being visible at the end can only come from the menu item.
    AgentWindows::window()->hide();
    QMenu* windowMenu = laidOut.findChild<QMenuBar*>("appMenuBar")->actions()[2]->menu();
    // Stands in for the user opening the menu, without a pop-up; the item is looked up only
    // afterwards, so a menu filled on this signal is ready.
    Q_EMIT windowMenu->aboutToShow();
    QAction* workspace = windowMenu->findChild<QAction*>("workspace");
    ASSERT_NE(workspace, nullptr);
    workspace->trigger();
    EXPECT_TRUE(AgentWindows::window()->isVisible());

    // Dialogs, pop-ups, frameless and child windows keep their own look.
    QDialog dialog;
    QMenu popup;
    popup.addAction("x");
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QWidget tool(nullptr, Qt::Tool);
    // A window of its own despite its parent. Declared after laidOut, it is destroyed first, so
    // the parent never deletes an object on the stack.
    QWidget child(&laidOut, Qt::Window);
    for (QWidget* w : std::initializer_list<QWidget*>{&dialog, &popup, &frameless, &tool, &child}) {
        w->show();
        // Three of the five have the class name QWidget, so the window type is printed to help
        // tell them apart.
        EXPECT_EQ(barOf(w), QStringList{}) << w->metaObject()->className() << " " << int(w->windowType());
        w->hide();
    }
    Render::save(Render::grab(&laidOut, {480, 160}), "app-menus-any-window");
}

TEST(AppMenus, OtherEditionsLeaveWindowsAlone)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
    Menus::install();
    QWidget window;
    window.setWindowTitle("Some window");
    window.show();
    EXPECT_EQ(barOf(&window), QStringList{});
}
