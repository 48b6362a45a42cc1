#include "shell/SettingsEntriesLive.h"
#include "phone/view/OlvekPair.h"

#include "platform/Defaults.h"
#include "profiles/view/ChatsSettingsPane.h"
#include "profiles/view/SupportPane.h"
#include "settings/view/SettingsPanes.h"
#include "settings/MacAccess.h"
#include "settings/SettingsEntries.h"
#include "support/FakeCalendarAccess.h"
#include "support/FakeMailAccess.h"
#include "support/FakePermissionProbe.h"
#include "setup/view/SetupChecklist.h"
#include "setup/view/Welcome.h"
#include "shell/AppMenus.h"
#include "support/TestHome.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// The screenshot keys are the highlighter's: the label follows the stored keys, so
// the settings and the tray name what "Keys" picked.
TEST(SettingsEntriesLive, TheKeysLabelNamesTheStoredKeys)
{
    FakePermissionProbe probe;
    probe.setScreen(true);
    SettingsEntriesLive::install();
    const SettingsEntries& e = SettingsEntries::shared();
    EXPECT_EQ(e.keysLabel(), "Super+Alt");
    Defaults::shared().setInteger("highlight.keys", 0x180000);
    EXPECT_EQ(e.keysLabel(), "Ctrl+Alt");
    Defaults::shared().setInteger("highlight.keys", 0);  // no key at all: the default
    EXPECT_EQ(e.keysLabel(), "Super+Alt");
    EXPECT_TRUE(e.canCapture());
    EXPECT_TRUE(e.screenshotKeysOn());
    e.setScreenshotKeysOn(false);
    EXPECT_FALSE(e.screenshotKeysOn());
    EXPECT_FALSE(TestHome::readLog().contains("screenshot keys: not built in"));
}

// The settings window knows the Chats and Support panes only through the registry.
TEST(SettingsEntriesLive, TheChatsAndSupportPanesAreRegistered)
{
    SettingsEntriesLive::install();
    for (const SettingsPane pane : {SettingsPane::chats, SettingsPane::support}) {
        const SettingsPanes::Factory make = SettingsPanes::factory(pane);
        ASSERT_TRUE(make);
        std::unique_ptr<QWidget> widget(make(nullptr));
        if (pane == SettingsPane::chats) EXPECT_TRUE(qobject_cast<ChatsSettingsPane*>(widget.get()));
        else EXPECT_TRUE(qobject_cast<SupportPane*>(widget.get()));
    }
}

// The pairing button opens the pairing window; the calendar and mail permissions
// are read again each time the settings window shows.
TEST(SettingsEntriesLive, PairingOpensItsWindowAndTheAccessRefreshReadsThePermissions)
{
    FakeCalendarAccess calendar(CalendarAccess::Status::notDetermined);
    FakeMailAccess mail;
    SettingsEntriesLive::install();
    const SettingsEntries& e = SettingsEntries::shared();
    e.openPairing();
    ASSERT_TRUE(OlvekPair::window());
    EXPECT_TRUE(OlvekPair::window()->isVisible());
    EXPECT_EQ(OlvekPair::window()->windowTitle(), "Pair your iPhone");
    OlvekPair::resetForTesting();

    EXPECT_EQ(MacAccess::shared().calendar(), CalendarAccess::Status::notDetermined);
    calendar.current = CalendarAccess::Status::fullAccess;
    mail.checked = MailAccess::Answer::allowed;
    e.refreshAccess();
    EXPECT_EQ(MacAccess::shared().calendar(), CalendarAccess::Status::fullAccess);
    EXPECT_EQ(MacAccess::shared().mailNote(), "Allowed");
}

// "Permissions…" opens the welcome window; the menus' "Setup Checklist…" the checklist.
TEST(SettingsEntriesLive, PermissionsAndTheSetupChecklistOpenTheirWindows)
{
    FakePermissionProbe probe;
    SettingsEntriesLive::install();
    SettingsEntries::shared().openWelcome();
    ASSERT_TRUE(Welcome::window());
    EXPECT_TRUE(Welcome::window()->isVisible());
    EXPECT_EQ(Welcome::window()->windowTitle(), "Welcome");
    AppMenus::live(nullptr).openSetupChecklist();
    ASSERT_TRUE(SetupChecklist::window());
    EXPECT_TRUE(SetupChecklist::window()->isVisible());
    EXPECT_EQ(SetupChecklist::window()->windowTitle(), "Setup");
    Welcome::resetForTesting();
    SetupChecklist::resetForTesting();
}
