/*
 * Gives the shell one plain function for each thing it asks of another subsystem. A function whose
 * subsystem is included here forwards to it, as with voice, usage, history, the checklist, team
 * chat and the agent windows. The others log one line through the helpers at the top and return;
 * those that must answer give a fixed value, such as false, an empty list or nullopt, so a caller
 * needs no special case. The hub functions share one HubState, reached through
 * AgentWindows::state(), and fill it before AgentWindows::show() brings the window up.
 */
#include "shell/Entries.h"

#include "agents/AgentStore.h"
#include "base/Log.h"
#include "board/ChecklistModel.h"
#include "board/view/ChecklistWindow.h"
#include "history/view/HistoryWindow.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "teamchat/TeamChatModel.h"
#include "usage/view/UsageWindow.h"
#include "voice/VoiceAgent.h"

#include <QSet>

namespace Entries {
namespace {
// Takes a UTF-8 literal and writes the same line that notBuilt() writes for a QString. It
// remembers nothing, so three calls give three lines.
void missing(const char* what)
{
    Log::line(QString::fromUtf8(what) + QStringLiteral(": not built in"));
}

void notBuilt(const QString& what)
{
    Log::line(what + QStringLiteral(": not built in"));
}

// Readings happen every time a menu opens: the missing part is logged once.
void notBuiltOnce(const QString& what)
{
    // The set lives as long as the process and is shared by all readings, with the text itself as
    // the key: expanderTrusted() and expanderEnabled() both pass "lens expander", so together they
    // log one line. No lock guards it, so readings must come from one thread.
    static QSet<QString> told;
    if (told.contains(what)) return;
    told.insert(what);
    notBuilt(what);
}
}  // namespace

void createExpander() { missing("lens expander"); }
void createOverlay() { missing("dock"); }
void createHighlighter() { missing("highlighter"); }
void createVoiceAgent() { VoiceAgent::shared(); }
void createLocation() { missing("location"); }
void createTelegram() { missing("telegram"); }
void createStatusServer() { missing("status server"); }

void installThinScrollers() { missing("thin scrollers"); }
void startGuideWatcher() { missing("guide watcher"); }

void setupCheck(bool) { missing("setup check"); }
void welcomeOffer() { missing("welcome"); }
void moveToApplicationsCheck() { missing("move to applications"); }
void otherBuildCheck() { missing("other build check"); }
void startRelay() { missing("relay"); }
void startICloudPair() { missing("icloud pairing"); }

void newTeamChat(const QStringList&) { missing("new chat"); }
// Joins two readings of the store: the summaries give the order, the chats give the members. With
// summaries d2, g1, d1, where g1 is not a dm, and chats d1, d2, the answer is d2, d1. A chat
// without a dm summary is left out, and so is a summary without a chat.
QList<DirectChat> directChats(const AgentStore& store)
{
    // In the chat list's order, which puts pinned chats first, then the newest.
    const QList<::DirectChat> chats = TeamChatModel::directChats(store);
    // Plain DirectChat is the small struct of ids from Entries.h; the leading :: names team chat's
    // own type, whose members are whole contacts.
    QList<DirectChat> out;
    for (const TeamChatSummary& row : TeamChatModel::summaries(store)) {
        if (row.id.kind != ChatID::Kind::dm) continue;
        // The first chat with the row's id ends the search, so a row adds at most one entry.
        for (const ::DirectChat& chat : chats) {
            if (chat.id != row.id.value) continue;
            DirectChat entry{chat.id, {}};
            for (const TeamContact& member : chat.members) entry.members << member.id;
            out << entry;
            break;
        }
    }
    return out;
}

void openDock() { missing("dock open"); }
void toggleDock() { missing("dock toggle"); }
void toggleUsage() { UsageWindow::toggle(); }
void openMirelSetup() { missing("persona setup"); }
void toggleHistory() { HistoryWindow::toggle(); }
void openChecklist(const QString& repo)
{
    // This board only gives the window its scope; the window keeps its own.
    ChecklistModel given;
    given.load(repo);
    ChecklistWindow::open(given);
}
void openSettings() { missing("settings window"); }
void openStatusSheet(const Agent&) { missing("status sheet"); }
void openGroupNameSheet(const QString&) { missing("group name sheet"); }
void openSettingsAt(const QString&) { missing("settings window"); }
void openLenses() { missing("lens window"); }

void showShelf()
{
    // The chart is on while the window comes up, and the switch is left off.
    HubState& hub = AgentWindows::state();
    // Selection and chart are both set before show(), so the window finds them as it comes up.
    hub.setSelection(HubSelection::shelf());
    hub.setShowChart(true);
    AgentWindows::show();
    // This has to follow show(): moved above it, the window would come up with the chart already
    // switched off.
    hub.setShowChart(false);
}
void showMission(const Agent& agent, bool allStatuses)
{
    HubState& hub = AgentWindows::state();
    // Without allStatuses the status filter stays as it was, whatever it was last set to.
    if (allStatuses) hub.setStatus(QStringLiteral("all"));
    // The selection names the mission by its agent's name, while select() takes the agent itself;
    // both are in place before the window shows.
    hub.setSelection(HubSelection::mission(agent.name));
    hub.select(agent);
    AgentWindows::show();
}
// Unlike showShelf(), this leaves the chart switched on after the window is up.
void showFleet()
{
    // Until the chart is drawn, its place stays empty beside the page.
    AgentWindows::state().setShowChart(true);
    AgentWindows::show();
}
// Ends without a log line when no agent has this name or the agent found has no mission. The copy
// in found is what the form receives.
void missionForm(const QString& agent)
{
    if (const std::optional<Agent> found = AgentStore::shared().agentNamed(agent); found && found->mission)
        AgentWindows::editMission(*found);
}

// Has the signature of FleetShots::Picture, whose run() skips a layout on nullopt. Asked for six
// layouts it logs six lines, since missing() does not remember.
std::optional<QImage> fleetPicture(const QString&)
{
    missing("fleet pane");
    return std::nullopt;
}

bool talkKeysOn() { return VoiceAgent::shared().enabled(); }
void setTalkKeysOn(bool on) { VoiceAgent::shared().setEnabled(on); }
void startGuide() { notBuilt(QStringLiteral("guide")); }
void toggleCommands() { notBuilt(QStringLiteral("commands window")); }
void composeFeedback() { notBuilt(QStringLiteral("feedback")); }
// From here on the readings log through notBuiltOnce() and the setters through notBuilt(). A
// setter stores nothing, so this still answers false after setOverlayVisible(true).
bool overlayVisible() { notBuiltOnce(QStringLiteral("overlay")); return false; }
void setOverlayVisible(bool) { notBuilt(QStringLiteral("overlay")); }
void newChat() { notBuilt(QStringLiteral("team chat")); }
void newMission() { AgentWindows::newMission(); }
void showHub() { AgentWindows::show(); }
bool expanderTrusted() { notBuiltOnce(QStringLiteral("lens expander")); return false; }
void setExpanderTrusted(bool) { notBuilt(QStringLiteral("lens expander")); }
bool expanderEnabled() { notBuiltOnce(QStringLiteral("lens expander")); return false; }
void setExpanderEnabled(bool) { notBuilt(QStringLiteral("lens expander")); }
QList<Lens> activeLenses() { notBuiltOnce(QStringLiteral("lens store")); return {}; }
bool canCapture() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
void setCanCapture(bool) { notBuilt(QStringLiteral("screenshot keys")); }
bool screenshotKeysOn() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
void setScreenshotKeysOn(bool) { notBuilt(QStringLiteral("screenshot keys")); }
bool askAfterCapture() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
void setAskAfterCapture(bool) { notBuilt(QStringLiteral("screenshot keys")); }
// A reading that returns text gives a fixed word instead of an empty string: "area" here,
// "Meta+Alt" from keysLabel(). setCaptureMode() does not change it.
QString captureMode() { notBuiltOnce(QStringLiteral("screenshot keys")); return QStringLiteral("area"); }
void setCaptureMode(const QString&) { notBuilt(QStringLiteral("screenshot keys")); }
QString keysLabel() { notBuiltOnce(QStringLiteral("screenshot keys")); return QStringLiteral("Meta+Alt"); }
bool monitorsInstalled() { notBuiltOnce(QStringLiteral("screenshot keys")); return false; }
std::optional<QDateTime> keysSeenAt() { notBuiltOnce(QStringLiteral("screenshot keys")); return std::nullopt; }
void installKeyMonitors() { notBuilt(QStringLiteral("screenshot keys")); }
void openSetupChecklist() { notBuilt(QStringLiteral("setup checklist")); }
void openWelcome() { notBuilt(QStringLiteral("welcome window")); }
void openSite(const QString&) { notBuilt(QStringLiteral("site")); }
void openFeedbackPage() { notBuilt(QStringLiteral("site")); }

}  // namespace Entries
