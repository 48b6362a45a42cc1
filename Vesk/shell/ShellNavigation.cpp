#include "shell/ShellNavigation.h"

#include "agents/AgentStore.h"
#include "hub/view/AgentWindows.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/StatusSheet.h"
#include "shell/NotBuilt.h"
#include "teamchat/TeamChatModel.h"

void ShellNavigation::openSettings() { NotBuilt::openSettings(); }
void ShellNavigation::openSettingsAt(const QString& pane) { NotBuilt::openSettingsAt(pane); }
void ShellNavigation::openMirelSetup() { NotBuilt::openMirelSetup(); }
void ShellNavigation::newMission() { AgentWindows::newMission(); }
void ShellNavigation::missionForm(const QString& agent) { AgentWindows::missionForm(agent); }

void ShellNavigation::openStatusSheet(const QString& agent)
{
    AgentStore& store = AgentStore::shared();
    if (const std::optional<Agent> found = store.agentNamed(agent)) StatusSheet::open(*found, store);
}

void ShellNavigation::openGroupNameSheet(const QString& chatId)
{
    if (const std::optional<DirectChat> chat = TeamChatModel::directChat(chatId, AgentStore::shared()))
        GroupNameSheet::open(*chat);
}
