#include "app/Navigation.h"
#include "app/Palette.h"
#include "paste/ClaudeAppSettings.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/DockEntry.h"
#include "claudeapp/view/OverlayView.h"
#include "claudeapp/view/OverlayWindow.h"
#include "platform/Defaults.h"
#include "settings/view/DockPane.h"
#include "shell/SettingsPanesLive.h"
#include "shell/ShellNavigation.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeColorScheme.h"
#include "support/FakeForeignWindows.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The settings window's Dock pane moves the live dock: "Show the dock" shows and
// hides it, "Pin the dock…" pins it to Claude's window.
TEST(DockSettings, TheDockPaneMovesTheLiveDock)
{
    FakeAppRegistry apps;
    FakeForeignWindows windows;
    SettingsPanesLive::install();
    Navigation::install(std::make_unique<ShellNavigation>());
    std::unique_ptr<QObject> live(DockEntry::create());
    Overlay* overlay = Overlay::current();
    ASSERT_TRUE(overlay);
    QCoreApplication::processEvents();  // the panel comes in the next turn
    ASSERT_TRUE(overlay->panel());
    EXPECT_TRUE(DockEntry::visible());
    EXPECT_TRUE(Navigation::shared().dockShown());

    DockPane pane;
    const QList<ToggleSwitch*> switches = pane.findChildren<ToggleSwitch*>();
    ASSERT_GE(switches.size(), 2);
    EXPECT_TRUE(switches.at(0)->isChecked());
    QTest::mouseClick(switches.at(0), Qt::LeftButton);
    EXPECT_FALSE(overlay->visible());
    EXPECT_FALSE(overlay->panel()->isShown());
    EXPECT_FALSE(Navigation::shared().dockShown());
    QTest::mouseClick(switches.at(0), Qt::LeftButton);
    EXPECT_TRUE(overlay->visible());

    EXPECT_FALSE(switches.at(1)->isChecked());
    QTest::mouseClick(switches.at(1), Qt::LeftButton);
    EXPECT_TRUE(overlay->pinned());
    EXPECT_TRUE(overlay->pinTimerRunning());
    QTest::mouseClick(switches.at(1), Qt::LeftButton);
    EXPECT_FALSE(overlay->pinned());
    EXPECT_FALSE(Defaults::shared().get(ClaudeAppSettings::overlayPin));

    // A reopen expands and collapses it; --dock-open only expands.
    const bool expanded = overlay->expanded();
    DockEntry::toggle();
    EXPECT_NE(overlay->expanded(), expanded);
    if (!overlay->expanded()) DockEntry::open();
    EXPECT_TRUE(overlay->expanded());
    DockEntry::open();
    EXPECT_TRUE(overlay->expanded());
    // The window goes first, as at quit.
    delete dynamic_cast<QWidget*>(overlay->panel());
    EXPECT_FALSE(overlay->panel());
    Navigation::install(nullptr);
}

// A user who chose dark finds the program dark at the next start: the stored
// appearance is applied as the panel is made, and the panel's texts are drawn for it.
TEST(DockSettings, TheStoredAppearanceTakesTheProgramAsThePanelIsMade)
{
    FakeAppRegistry apps;
    FakeForeignWindows windows;
    FakeColorScheme desktop;
    Defaults::shared().setText("appearance", "dark");
    std::unique_ptr<QObject> live(DockEntry::create());
    Overlay* overlay = Overlay::current();
    ASSERT_TRUE(overlay);
    QCoreApplication::processEvents();  // the panel comes in the next turn
    ASSERT_TRUE(overlay->panel());
    EXPECT_EQ(Palette::tone(), Palette::Tone::dark);
    EXPECT_EQ(desktop.asked(), 0);
    auto* window = dynamic_cast<OverlayWindow*>(overlay->panel());
    ASSERT_TRUE(window);
    const QLabel* section = window->findChild<OverlayView*>()->sectionTitle();
    EXPECT_EQ(section->palette().color(QPalette::WindowText), Palette::secondary(Palette::Tone::dark));
}
