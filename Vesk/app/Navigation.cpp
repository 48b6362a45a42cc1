/*
 * Answers requests to open windows while there is nothing to draw them, and holds the one
 * navigation object that the program shares. Requests for a window or sheet end in missing(),
 * which logs a line; the bool queries return false without logging. shared() and install() work on
 * the same slot, current(), so a replacement is seen by the next shared() call.
 */
#include "app/Navigation.h"

#include "base/Log.h"

namespace {

void missing(const char* what)
{
    Log::line(QString::fromUtf8(what) + QStringLiteral(": no navigation"));
}

// Returns the owning pointer itself by reference, not the object, so that install() can swap what
// it holds. The slot is filled on the first call.
std::unique_ptr<Navigation>& current()
{
    static std::unique_ptr<Navigation> navigation = std::make_unique<Navigation>();
    return navigation;
}

}  // namespace

void Navigation::openSettings() { missing("settings window"); }
void Navigation::openSettingsAt(const QString&) { missing("settings window"); }
void Navigation::toggleSettings() { missing("settings window"); }
void Navigation::confirmBotDisconnect() { missing("bot disconnect"); }
void Navigation::openMirelSetup() { missing("persona setup"); }
void Navigation::openWelcome() { missing("welcome window"); }
void Navigation::openPairing() { missing("pairing window"); }
void Navigation::openFeedbackPage() { missing("feedback page"); }
void Navigation::openLenses() { missing("lenses window"); }
void Navigation::newMission() { missing("new mission"); }
void Navigation::missionForm(const QString&) { missing("mission form"); }
void Navigation::showMission(const QString&) { missing("hub"); }
void Navigation::showFleet() { missing("hub"); }
// False tells the caller that no hub showed the agent, so it can choose another way.
bool Navigation::showInHub(const QString&) { return false; }
void Navigation::openTeamChat() { missing("team chat"); }
void Navigation::toggleTeamChat() { missing("team chat"); }
void Navigation::openAgentChat(const QString&) { missing("team chat"); }
void Navigation::openStatusSheet(const QString&) { missing("status sheet"); }
void Navigation::openGroupNameSheet(const QString&) { missing("group name sheet"); }
bool Navigation::overlayVisible() { return false; }
void Navigation::setOverlayVisible(bool) { missing("overlay"); }
void Navigation::openDock() { missing("dock"); }
void Navigation::toggleDock() { missing("dock"); }
bool Navigation::dockShown() { return false; }
// Silent, unlike its neighbours: it only passes on a state, and no window was asked for.
void Navigation::setDockChatOpen(bool) {}
void Navigation::toggleUsage() { missing("usage window"); }
void Navigation::toggleHistory() { missing("history window"); }
void Navigation::toggleCommands() { missing("commands window"); }
void Navigation::openEnhance() { missing("Enhance window"); }
void Navigation::newStatusPanel() { missing("status panel"); }
void Navigation::openChecklist(const QString&) { missing("checklist window"); }
void Navigation::openMissionChecklist(const QString&, const QString&) { missing("checklist window"); }
void Navigation::toggleWorkspaceChecklist() { missing("checklist window"); }

Navigation& Navigation::shared()
{
    return *current();
}

// Assigning to the slot deletes the previous object, so a reference kept from an earlier shared()
// dangles afterwards; call shared() afresh at each use. The slot is not locked against a shared()
// running on another thread.
void Navigation::install(std::unique_ptr<Navigation> navigation)
{
    current() = navigation ? std::move(navigation) : std::make_unique<Navigation>();
}
