#include "shell/ShellNavigation.h"

#include "agents/AgentStore.h"
#include "hub/view/AgentWindows.h"
#include "app/SettingsNav.h"
#include "settings/Site.h"
#include "settings/view/SettingsWindow.h"
#include "shell/NotBuilt.h"

void ShellNavigation::openSettings() { SettingsWindow::open(); }

// An unknown name leaves the pane as it was.
void ShellNavigation::openSettingsAt(const QString& pane)
{
    if (const std::optional<SettingsPane> named = SettingsPane::fromRawValue(pane)) SettingsNav::shared().setPane(*named);
    SettingsWindow::open();
}
void ShellNavigation::openMirelSetup() { NotBuilt::openMirelSetup(); }
void ShellNavigation::newMission() { AgentWindows::newMission(); }
void ShellNavigation::missionForm(const QString& agent) { AgentWindows::missionForm(agent); }

void ShellNavigation::openStatusSheet(const QString& agent)
{
    if (const std::optional<Agent> found = AgentStore::shared().agentNamed(agent)) NotBuilt::openStatusSheet(*found);
}

void ShellNavigation::openGroupNameSheet(const QString& chatId) { NotBuilt::openGroupNameSheet(chatId); }

void ShellNavigation::openFeedbackPage() { Site::feedback(); }
bool ShellNavigation::overlayVisible() { return NotBuilt::overlayVisible(); }
void ShellNavigation::setOverlayVisible(bool on) { NotBuilt::setOverlayVisible(on); }
