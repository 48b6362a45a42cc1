/*
 * Checks that the settings panes and the windows reached from them are wired to their real parts.
 * The screenshots pane is built directly and reread after the stored keys or the capture state
 * change. The Chats and Support panes are made through the registry, which install() has to fill
 * first. The windows are opened through the installed navigation and the app menus, then reset,
 * since they are reached through static accessors that outlast a single test.
 */
#include "shell/SettingsPanesLive.h"

#include "app/Navigation.h"
#include "claudeapp/Highlighter.h"
#include "phone/view/OlvekPair.h"
#include "platform/Defaults.h"
#include "profiles/view/ChatsSettingsPane.h"
#include "profiles/view/SupportPane.h"
#include "settings/view/ScreenshotsPane.h"
#include "settings/view/SettingsPanes.h"
#include "setup/view/SetupChecklist.h"
#include "setup/view/Welcome.h"
#include "shell/AppMenus.h"
#include "shell/ShellNavigation.h"
#include "support/FakePermissionProbe.h"
#include "support/TestHome.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Searches all labels below the widget at any depth for the exact text; hidden ones count too.
bool showsText(QWidget* w, const QString& text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

bool allowButton(QWidget* w)
{
    // The pane is never shown here, so isVisible() would be false for each button. isVisibleTo()
    // asks whether the button would appear once the pane does.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "Allow Screen Recording…" && b->isVisibleTo(w)) return true;
    return false;
}

}  // namespace

// The screenshots pane reads the highlighter itself: the start label follows the
// stored keys, and without capture it offers to allow it.
TEST(SettingsPanesLive, TheScreenshotsPaneFollowsTheHighlighter)
{
    FakePermissionProbe probe;
    probe.setScreen(true);
    ScreenshotsPane pane;
    EXPECT_TRUE(showsText(&pane, "Start with Super+Alt (hold, then drag)"));
    Defaults::shared().setInteger("highlight.keys", 0x180000);
    // The pane is told to reread after each change, so this test doesn't show whether it would
    // follow by itself.
    pane.refresh();
    EXPECT_TRUE(showsText(&pane, "Start with Ctrl+Alt (hold, then drag)"));
    EXPECT_FALSE(allowButton(&pane));
    Highlighter::shared().setCanCapture(false);
    pane.refresh();
    EXPECT_TRUE(allowButton(&pane));
    EXPECT_FALSE(TestHome::readLog().contains("screenshot keys: not built in"));
}

// The settings window knows the Chats and Support panes only through the registry.
TEST(SettingsPanesLive, TheChatsAndSupportPanesAreRegistered)
{
    SettingsPanesLive::install();
    for (const SettingsPane pane : {SettingsPane::chats, SettingsPane::support}) {
        const SettingsPanes::Factory make = SettingsPanes::factory(pane);
        ASSERT_TRUE(make);
        // Made without a parent, so no other widget deletes it and the pointer here has to.
        std::unique_ptr<QWidget> widget(make(nullptr));
        // qobject_cast gives null for any other class, so a factory registered under the wrong
        // pane fails.
        if (pane == SettingsPane::chats) EXPECT_TRUE(qobject_cast<ChatsSettingsPane*>(widget.get()));
        else EXPECT_TRUE(qobject_cast<SupportPane*>(widget.get()));
    }
}

// The navigation opens the pairing and welcome windows; the menus' "Setup
// Checklist…" the checklist.
TEST(SettingsPanesLive, PairingPermissionsAndTheSetupChecklistOpenTheirWindows)
{
    FakePermissionProbe probe;
    // Has to come before the calls below, which go to whichever navigation is installed.
    Navigation::install(std::make_unique<ShellNavigation>());
    Navigation::shared().openPairing();
    // Ends the test if no window was made, before the next lines use the pointer.
    ASSERT_TRUE(OlvekPair::window());
    EXPECT_TRUE(OlvekPair::window()->isVisible());
    EXPECT_EQ(OlvekPair::window()->windowTitle(), "Pair your iPhone");
    OlvekPair::resetForTesting();

    Navigation::shared().openWelcome();
    ASSERT_TRUE(Welcome::window());
    EXPECT_TRUE(Welcome::window()->isVisible());
    EXPECT_EQ(Welcome::window()->windowTitle(), "Welcome");
    AppMenus::live(nullptr).openSetupChecklist();
    ASSERT_TRUE(SetupChecklist::window());
    EXPECT_TRUE(SetupChecklist::window()->isVisible());
    EXPECT_EQ(SetupChecklist::window()->windowTitle(), "Setup");
    Welcome::resetForTesting();
    SetupChecklist::resetForTesting();
    // Takes the shell's navigation out again, so later tests in this process don't open real
    // windows through it.
    Navigation::install(nullptr);
}
