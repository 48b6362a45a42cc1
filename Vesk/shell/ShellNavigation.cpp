/*
 * Routes the program's navigation calls to the windows, sheets and dock that answer them. It keeps
 * no state: what is open or visible is asked of the window or dock code each time. Calls that take
 * an agent's name or a chat's id first resolve it through the shared AgentStore and open nothing
 * when it is not found. Callers therefore pass plain strings and need not hold an agent or chat
 * that may have changed since.
 */
#include "shell/ShellNavigation.h"

#include "agents/AgentStore.h"
#include "app/SettingsNav.h"
#include "board/view/ChecklistWindow.h"
#include "claudeapp/view/DockEntry.h"
#include "history/view/HistoryWindow.h"
#include "history/view/StatusWindows.h"
#include "hub/view/AgentWindows.h"
#include "phone/view/OlvekPair.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/StatusSheet.h"
#include "prompts/Expander.h"
#include "prompts/view/CommandsWindow.h"
#include "prompts/view/EnhanceWindow.h"
#include "prompts/view/LensWindow.h"
#include "settings/Site.h"
#include "settings/view/SettingsView.h"
#include "settings/view/SettingsWindow.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/Welcome.h"
#include "shell/MissionFlag.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/view/TeamChatWindow.h"
#include "usage/UsageOnUse.h"

void ShellNavigation::openSettings() { SettingsWindow::open(); }

// An unknown name leaves the pane as it was.
void ShellNavigation::openSettingsAt(const QString& pane)
{
    // The pane is chosen before the window is opened. The window opens even when the name is
    // unknown, at whatever pane is already set.
    if (const std::optional<SettingsPane> named = SettingsPane::fromRawValue(pane)) SettingsNav::shared().setPane(*named);
    SettingsWindow::open();
}
void ShellNavigation::toggleSettings() { SettingsWindow::toggle(); }
void ShellNavigation::confirmBotDisconnect() { SettingsView::confirmDisconnect(); }
void ShellNavigation::openMirelSetup() { MirelSetup::show(); }
void ShellNavigation::openWelcome() { Welcome::open(); }
void ShellNavigation::openPairing() { OlvekPair::show(); }
void ShellNavigation::openFeedbackPage() { Site::feedback(); }

// The live expander's lenses; before it starts, those on disk.
void ShellNavigation::openLenses() { LensWindow::open(Expander::current() ? Expander::current()->lenses() : LensStore::locate()); }

void ShellNavigation::newMission() { AgentWindows::newMission(); }
void ShellNavigation::missionForm(const QString& agent) { AgentWindows::missionForm(agent); }
void ShellNavigation::showMission(const QString& name) { MissionFlag::show(name); }
void ShellNavigation::showFleet() { AgentWindows::showFleet(); }

// The result tells the caller whether there was an agent to show. On false no window has been
// touched, so the caller can still do something else.
bool ShellNavigation::showInHub(const QString& agent)
{
    const std::optional<Agent> found = AgentStore::shared().views().agentNamed(agent);
    if (!found) return false;
    AgentWindows::showAgent(*found);
    return true;
}

void ShellNavigation::openTeamChat() { TeamChatWindows::open(); }
void ShellNavigation::toggleTeamChat() { TeamChatWindows::toggle(); }

// Unlike showInHub(), an unknown name ends here without a sign to the caller.
void ShellNavigation::openAgentChat(const QString& agent)
{
    if (const std::optional<Agent> found = AgentStore::shared().views().agentNamed(agent)) TeamChatWindows::open(*found);
}

// The sheets go over the team chat window while the user has it open.
void ShellNavigation::openStatusSheet(const QString& agent)
{
    AgentStore& store = AgentStore::shared();
    // existing() is asked at the moment of opening, as the team chat window may have come or gone
    // since the last sheet. The sheet also gets the store itself, not just the agent found in it.
    if (const std::optional<Agent> found = store.views().agentNamed(agent)) StatusSheet::open(*found, store, TeamChatWindow::existing());
}

void ShellNavigation::openGroupNameSheet(const QString& chatId)
{
    // The id is looked up among the direct chats of the shared store, so an id that names none of
    // them opens no sheet.
    if (const std::optional<DirectChat> chat = DirectChats::directChat(chatId, AgentStore::shared()))
        GroupNameSheet::open(*chat, TeamChatWindow::existing());
}

// These two use the same DockEntry calls that the settings entries are given, so a change made
// through either is seen by both.
bool ShellNavigation::overlayVisible() { return DockEntry::visible(); }
void ShellNavigation::setOverlayVisible(bool on) { DockEntry::setVisible(on); }
void ShellNavigation::openDock() { DockEntry::open(); }
void ShellNavigation::toggleDock() { DockEntry::toggle(); }
// Asks shownBeside(), not the visible() behind overlayVisible(); keep the two calls apart when
// changing either.
bool ShellNavigation::dockShown() { return DockEntry::shownBeside(); }
void ShellNavigation::setDockChatOpen(bool open) { DockEntry::setChatWindowOpen(open); }

void ShellNavigation::toggleUsage() { UsageOnUse::toggle(); }
void ShellNavigation::toggleHistory() { HistoryWindow::toggle(); }
void ShellNavigation::toggleCommands() { CommandsWindow::toggle(); }
void ShellNavigation::openEnhance() { Enhance::open(); }
void ShellNavigation::newStatusPanel() { StatusWindows::newSticky(); }
void ShellNavigation::openChecklist(const QString& repo) { ChecklistWindow::openRepo(repo); }
void ShellNavigation::openMissionChecklist(const QString& mission, const QString& title) { ChecklistWindow::open(mission, title); }
void ShellNavigation::toggleWorkspaceChecklist() { ChecklistWindow::toggleWorkspace(); }
