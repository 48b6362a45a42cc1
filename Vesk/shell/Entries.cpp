#include "shell/Entries.h"

#include "base/Log.h"

namespace Entries {
namespace {
void missing(const char* what)
{
    Log::line(QString::fromUtf8(what) + QStringLiteral(": not built in"));
}
}  // namespace

void createExpander() { missing("lens expander"); }
void createOverlay() { missing("dock"); }
void createHighlighter() { missing("highlighter"); }
void createVoiceAgent() { missing("voice agent"); }
void createLocation() { missing("location"); }
void createTelegram() { missing("telegram"); }
void createStatusServer() { missing("status server"); }

void installThinScrollers() { missing("thin scrollers"); }
void startGuideWatcher() { missing("guide watcher"); }

void setupCheck(bool) { missing("setup check"); }
void welcomeOffer() { missing("welcome"); }
void moveToApplicationsCheck() { missing("move to applications"); }
void otherBuildCheck() { missing("other build check"); }
void startPermissions() { missing("permissions"); }
void startRelay() { missing("relay"); }
void startICloudPair() { missing("icloud pairing"); }

void openTeamChat(std::optional<ChatID>) { missing("team chat"); }
void newTeamChat(const QStringList&) { missing("new chat"); }
QList<DirectChat> directChats(const AgentStore&)
{
    missing("direct chats");
    return {};
}

void openDock() { missing("dock open"); }
void toggleDock() { missing("dock toggle"); }
void toggleUsage() { missing("usage window"); }
void openMirelSetup() { missing("persona setup"); }
void toggleHistory() { missing("history window"); }
void openChecklist(const QString&) { missing("checklist window"); }
void openSettings() { missing("settings window"); }
void openLenses() { missing("lens window"); }

void showShelf() { missing("hub shelf"); }
void showMission(const Agent&, bool) { missing("hub mission"); }
void showFleet() { missing("hub fleet"); }

std::optional<QImage> fleetPicture(const QString&)
{
    missing("fleet pane");
    return std::nullopt;
}

}  // namespace Entries
