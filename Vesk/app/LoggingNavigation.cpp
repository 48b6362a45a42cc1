/*
 * Keeps the one navigation that callers reach through Navigation::shared(), and implements the one
 * that opens nothing. Both statics go through the same function-local owner: shared() hands out
 * what it holds, install() replaces it. The owner is filled on first use and refilled when
 * install() gets null, so shared() has an object to return before, between and after installs.
 */
#include "app/LoggingNavigation.h"

#include "base/Log.h"

namespace {

// `what` is read as UTF-8 and names the window or action asked for, so entries that lead to the
// same place share one text.
void missing(const char* what)
{
    Log::line(QString::fromUtf8(what) + QStringLiteral(": no navigation"));
}

// The navigation in place until one is installed: this one.
std::unique_ptr<Navigation>& current()
{
    // Built on the first call, whichever of shared() and install() makes it, so no start-up order
    // has to be kept.
    static std::unique_ptr<Navigation> navigation = std::make_unique<LoggingNavigation>();
    return navigation;
}

}  // namespace

void LoggingNavigation::openSettings() { missing("settings window"); }
void LoggingNavigation::openSettingsAt(const QString&) { missing("settings window"); }
void LoggingNavigation::toggleSettings() { missing("settings window"); }
void LoggingNavigation::confirmBotDisconnect() { missing("bot disconnect"); }
void LoggingNavigation::openMirelSetup() { missing("persona setup"); }
void LoggingNavigation::openWelcome() { missing("welcome window"); }
void LoggingNavigation::openPairing() { missing("pairing window"); }
void LoggingNavigation::openFeedbackPage() { missing("feedback page"); }
void LoggingNavigation::openLenses() { missing("lenses window"); }
void LoggingNavigation::newMission() { missing("new mission"); }
void LoggingNavigation::missionForm(const QString&) { missing("mission form"); }
void LoggingNavigation::showMission(const QString&) { missing("hub"); }
void LoggingNavigation::showFleet() { missing("hub"); }
// Tells the caller that the hub did not take the agent; unlike the void entries, the three that
// return a bool answer without logging.
bool LoggingNavigation::showInHub(const QString&) { return false; }
void LoggingNavigation::openTeamChat() { missing("team chat"); }
void LoggingNavigation::toggleTeamChat() { missing("team chat"); }
void LoggingNavigation::openAgentChat(const QString&) { missing("team chat"); }
void LoggingNavigation::openStatusSheet(const QString&) { missing("status sheet"); }
void LoggingNavigation::openGroupNameSheet(const QString&) { missing("group name sheet"); }
bool LoggingNavigation::overlayVisible() { return false; }
void LoggingNavigation::setOverlayVisible(bool) { missing("overlay"); }
void LoggingNavigation::openDock() { missing("dock"); }
void LoggingNavigation::toggleDock() { missing("dock"); }
bool LoggingNavigation::dockShown() { return false; }
// Only reports a state and asks for nothing to open, so there is nothing to log.
void LoggingNavigation::setDockChatOpen(bool) {}
void LoggingNavigation::toggleUsage() { missing("usage window"); }
void LoggingNavigation::toggleHistory() { missing("history window"); }
void LoggingNavigation::toggleCommands() { missing("commands window"); }
void LoggingNavigation::openEnhance() { missing("Enhance window"); }
void LoggingNavigation::newStatusPanel() { missing("status panel"); }
void LoggingNavigation::openChecklist(const QString&) { missing("checklist window"); }
void LoggingNavigation::openMissionChecklist(const QString&, const QString&) { missing("checklist window"); }
void LoggingNavigation::toggleWorkspaceChecklist() { missing("checklist window"); }

// Navigation's own two statics live beside the navigation they fall back to, so
// the interface's header needs no source that includes this one back.
Navigation& Navigation::shared()
{
    return *current();
}

// Takes ownership and destroys the navigation held before, so a reference obtained earlier from
// shared() must not be used after this call; fetch it again.
void Navigation::install(std::unique_ptr<Navigation> navigation)
{
    // Null puts the logging navigation back instead of leaving the owner empty, which shared()
    // would dereference.
    current() = navigation ? std::move(navigation) : std::make_unique<LoggingNavigation>();
}
