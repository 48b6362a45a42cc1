#pragma once
#include "agents/Agent.h"
#include "teamchat/ChatID.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;

// Every entry point of another subsystem that the shell calls, in one place, so
// that what is still missing is easy to see. Until its subsystem exists, an entry
// logs one line, "<what>: not built in", and does nothing else; the issue that
// builds the subsystem replaces the body.
namespace Entries {

// The long-lived shared objects, made once the application's scenes are built.
void createExpander();      // lens expander, given the built-in lenses, live
void createOverlay();       // the dock, given the built-in lenses, live
void createHighlighter();
void createVoiceAgent();
void createLocation();
void createTelegram();
void createStatusServer();

// Construction.
void installThinScrollers();  // edition ostrilla: overlay scroll bars everywhere
void startGuideWatcher();     // tracks the last front application other than ours

// The start-up schedule.
void setupCheck(bool force);
void welcomeOffer();
void moveToApplicationsCheck();
void otherBuildCheck();
void startPermissions();
void startRelay();
void startICloudPair();

// Team chat.
void openTeamChat(std::optional<ChatID> chat);
// Starts a new chat with these contacts picked ("person:<id>" …).
void newTeamChat(const QStringList& picks);
// A direct chat as far as links go: its id and its members' contact ids.
struct DirectChat {
    QString id;
    QStringList members;
};
// Team chat's direct chats in its display order.
QList<DirectChat> directChats(const AgentStore& store);

// Windows.
void openDock();    // "--dock-open": expands the live dock when it is collapsed
void toggleDock();  // reopen: expands or collapses the live dock
void toggleUsage();
void openMirelSetup();
void toggleHistory();
void openChecklist(const QString& repo);
void openSettings();
void openLenses();

// The hub window.
void showShelf();  // the shelf selected, with the chart shown while the hub comes up
void showMission(const Agent& agent, bool allStatuses);
void showFleet();  // the chart shown beside the reading pane

// The fleet chart in one layout, 960 × 620 at scale 2; nothing when it cannot be drawn.
std::optional<QImage> fleetPicture(const QString& layout);

}  // namespace Entries
