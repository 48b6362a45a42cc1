/*
 * Registers builders for the chats pane, the support pane and the relay row with the settings
 * window. Each looks up its shared state and makes its widget under the given parent only when
 * called, so install() itself makes no widget.
 */
#include "shell/SettingsPanesLive.h"

#include "phone/Broker.h"
#include "phone/view/DezuredadurField.h"
#include "profiles/SupportLinks.h"
#include "profiles/view/ChatsSettingsPane.h"
#include "profiles/view/SupportPane.h"
#include "settings/view/SettingsPanes.h"
#include "teamchat/TeamChat.h"

namespace SettingsPanesLive {

void install()
{
    SettingsPanes::add(SettingsPane::chats, [](QWidget* parent) { return new ChatsSettingsPane(TeamChat::state(), parent); });
    SettingsPanes::add(SettingsPane::support, [](QWidget* parent) { return new SupportPane(SupportLinks::links(), parent); });
    SettingsPanes::addRow(SettingsPanes::relayRow, [](QWidget* parent) { return DezuredadurField::row(Broker::shared(), parent); });
}

}  // namespace SettingsPanesLive
