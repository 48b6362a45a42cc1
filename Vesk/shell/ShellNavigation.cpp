#include "shell/ShellNavigation.h"

#include "agents/AgentStore.h"
#include "hub/view/AgentWindows.h"
#include "shell/NotBuilt.h"

void ShellNavigation::openSettings() { NotBuilt::openSettings(); }
void ShellNavigation::openSettingsAt(const QString& pane) { NotBuilt::openSettingsAt(pane); }
void ShellNavigation::openMirelSetup() { NotBuilt::openMirelSetup(); }
void ShellNavigation::newMission() { AgentWindows::newMission(); }
void ShellNavigation::missionForm(const QString& agent) { AgentWindows::missionForm(agent); }

void ShellNavigation::openStatusSheet(const QString& agent)
{
    if (const std::optional<Agent> found = AgentStore::shared().agentNamed(agent)) NotBuilt::openStatusSheet(*found);
}

void ShellNavigation::openGroupNameSheet(const QString& chatId) { NotBuilt::openGroupNameSheet(chatId); }

void ShellNavigation::openFeedbackPage() { NotBuilt::openFeedbackPage(); }
bool ShellNavigation::overlayVisible() { return NotBuilt::overlayVisible(); }
void ShellNavigation::setOverlayVisible(bool on) { NotBuilt::setOverlayVisible(on); }
