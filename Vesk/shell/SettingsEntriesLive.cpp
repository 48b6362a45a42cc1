/*
 * Fills the shared settings entries with functions that forward to the dock, the lens expander,
 * the screenshot keys and a few windows, then hands the settings window two panes and a row. The
 * entries hold callables rather than values, so a read or a switch reaches the live object at the
 * moment it is made. The expander may not exist yet, so the entries that use it look it up again
 * on each call.
 */
#include "shell/SettingsEntriesLive.h"

#include "claudeapp/view/DockEntry.h"
#include "phone/Broker.h"
#include "phone/view/DezuredadurField.h"
#include "profiles/SupportLinks.h"
#include "prompts/Expander.h"
#include "prompts/view/LensWindow.h"
#include "profiles/view/ChatsSettingsPane.h"
#include "profiles/view/SupportPane.h"
#include "settings/MacAccess.h"
#include "settings/SettingsEntries.h"
#include "settings/view/SettingsPanes.h"
#include "setup/view/Welcome.h"
#include "phone/view/OlvekPair.h"
#include "shell/ScreenshotKeys.h"
#include "teamchat/TeamChat.h"

namespace SettingsEntriesLive {

void install()
{
    SettingsEntries& e = SettingsEntries::shared();
    e.overlayVisible = DockEntry::visible;
    e.setOverlayVisible = DockEntry::setVisible;
    // Without the live expander the pane reads what it would hold before starting.
    e.expanderTrusted = [] { return Expander::current() && Expander::current()->trusted(); };
    // With no expander the switch does nothing, and the choice is not held here for one that
    // starts later.
    e.setExpanderTrusted = [](bool trusted) {
        if (Expander* expander = Expander::current()) expander->setTrusted(trusted);
    };
    e.expanderEnabled = [] { return Expander::current() && Expander::current()->enabled(); };
    e.setExpanderEnabled = [](bool on) {
        if (Expander* expander = Expander::current()) expander->setEnabled(on);
    };
    e.screenshotKeysOn = ScreenshotKeys::screenshotKeysOn;
    e.setScreenshotKeysOn = ScreenshotKeys::setScreenshotKeysOn;
    e.canCapture = ScreenshotKeys::canCapture;
    e.setCanCapture = ScreenshotKeys::setCanCapture;
    e.keysLabel = ScreenshotKeys::keysLabel;
    e.monitorsInstalled = ScreenshotKeys::monitorsInstalled;
    e.keysSeenAt = ScreenshotKeys::keysSeenAt;
    e.installKeyMonitors = ScreenshotKeys::installKeyMonitors;
    e.openLenses = [] { LensWindow::open(Expander::current() ? Expander::current()->lenses() : LensStore::locate()); };
    e.openWelcome = Welcome::open;
    e.openPairing = OlvekPair::show;
    e.refreshAccess = [] { MacAccess::shared().refresh(); };
    // The store is picked once, so the names and the counts come from the same one. A set "work"
    // with three lenses is listed as {"work", 3}.
    e.lensSets = [] {
        const LensStore store = Expander::current() ? Expander::current()->lenses() : LensStore::locate();
        QList<SettingsEntries::LensSet> sets;
        for (const QString& name : store.sets()) sets << SettingsEntries::LensSet{name, int(store.lenses(name).size())};
        return sets;
    };

    // TeamChat::state() is asked for inside the builder, so installing does not touch it.
    SettingsPanes::add(SettingsPane::chats, [](QWidget* parent) { return new ChatsSettingsPane(TeamChat::state(), parent); });
    SettingsPanes::add(SettingsPane::support, [](QWidget* parent) { return new SupportPane(SupportLinks::links(), parent); });
    SettingsPanes::addRow(SettingsPanes::relayRow, [](QWidget* parent) { return DezuredadurField::row(Broker::shared(), parent); });
}

}  // namespace SettingsEntriesLive
