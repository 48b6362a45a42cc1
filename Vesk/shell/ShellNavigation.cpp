#include "shell/ShellNavigation.h"

#include "agents/AgentStore.h"
#include "claudeapp/view/DockEntry.h"
#include "hub/view/AgentWindows.h"
#include "app/SettingsNav.h"
#include "phone/view/OlvekPair.h"
#include "prompts/Expander.h"
#include "prompts/view/LensWindow.h"
#include "settings/Site.h"
#include "settings/view/SettingsView.h"
#include "settings/view/SettingsWindow.h"
#include "setup/view/Welcome.h"
#include "setup/view/MirelSetup.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/StatusSheet.h"
#include "teamchat/TeamChatModel.h"

void ShellNavigation::openSettings() { SettingsWindow::open(); }

// An unknown name leaves the pane as it was.
void ShellNavigation::openSettingsAt(const QString& pane)
{
    if (const std::optional<SettingsPane> named = SettingsPane::fromRawValue(pane)) SettingsNav::shared().setPane(*named);
    SettingsWindow::open();
}
void ShellNavigation::openMirelSetup() { MirelSetup::show(); }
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

void ShellNavigation::openFeedbackPage() { Site::feedback(); }
bool ShellNavigation::overlayVisible() { return DockEntry::visible(); }
void ShellNavigation::setOverlayVisible(bool on) { DockEntry::setVisible(on); }
void ShellNavigation::toggleSettings() { SettingsWindow::toggle(); }
void ShellNavigation::confirmBotDisconnect() { SettingsView::confirmDisconnect(); }

// The live expander's lenses; before it starts, those on disk.
void ShellNavigation::openLenses() { LensWindow::open(Expander::current() ? Expander::current()->lenses() : LensStore::locate()); }
void ShellNavigation::openWelcome() { Welcome::open(); }
void ShellNavigation::openPairing() { OlvekPair::show(); }
