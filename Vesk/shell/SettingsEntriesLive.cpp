#include "shell/SettingsEntriesLive.h"

#include "profiles/SupportLinks.h"
#include "profiles/view/ChatsSettingsPane.h"
#include "profiles/view/SupportPane.h"
#include "settings/MacAccess.h"
#include "settings/SettingsEntries.h"
#include "settings/view/SettingsPanes.h"
#include "setup/view/Welcome.h"
#include "shell/NotBuilt.h"
#include "shell/ScreenshotKeys.h"
#include "teamchat/TeamChat.h"

namespace SettingsEntriesLive {

void install()
{
    SettingsEntries& e = SettingsEntries::shared();
    e.overlayVisible = NotBuilt::overlayVisible;
    e.setOverlayVisible = NotBuilt::setOverlayVisible;
    e.expanderTrusted = NotBuilt::expanderTrusted;
    e.setExpanderTrusted = NotBuilt::setExpanderTrusted;
    e.expanderEnabled = NotBuilt::expanderEnabled;
    e.setExpanderEnabled = NotBuilt::setExpanderEnabled;
    e.screenshotKeysOn = ScreenshotKeys::screenshotKeysOn;
    e.setScreenshotKeysOn = ScreenshotKeys::setScreenshotKeysOn;
    e.canCapture = ScreenshotKeys::canCapture;
    e.setCanCapture = ScreenshotKeys::setCanCapture;
    e.keysLabel = ScreenshotKeys::keysLabel;
    e.monitorsInstalled = ScreenshotKeys::monitorsInstalled;
    e.keysSeenAt = ScreenshotKeys::keysSeenAt;
    e.installKeyMonitors = ScreenshotKeys::installKeyMonitors;
    e.openLenses = NotBuilt::openLenses;
    e.openWelcome = Welcome::open;
    e.openPairing = NotBuilt::openPairing;
    e.refreshAccess = [] { MacAccess::shared().refresh(); };
    // The lens sets come with the lens store.

    SettingsPanes::add(SettingsPane::chats, [](QWidget* parent) { return new ChatsSettingsPane(TeamChat::state(), parent); });
    SettingsPanes::add(SettingsPane::support, [](QWidget* parent) { return new SupportPane(SupportLinks::links(), parent); });
}

}  // namespace SettingsEntriesLive
