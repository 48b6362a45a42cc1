#pragma once
#include "agents/Agent.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class TeamChatState;

// The new-chat pane without its widgets: who is listed and in what order, the
// best match, the chips, picking, the two-press Delete, and what a send starts.
// Everything it edits lives in the team chat state's new-chat form. Main thread only.
namespace AddMembers {

// A mission's heading and its seats that matched, in match order.
struct Section {
    Agent mission;
    QList<TeamContact> seats;
};

struct Listing {
    QString query;                   // the search text without surrounding spaces and tabs
    QList<TeamContact> matches;      // every contact, or those whose name or detail has the query
    QList<TeamContact> assistant;    // the assistant's row, when it matched
    QList<Section> sections;         // unarchived missions by title, only those with matching seats
    QList<TeamContact> people;       // "Not on a mission"
    QList<TeamContact> candidates;   // the rows above in display order, picked ones left out
    std::optional<TeamContact> best; // highlighted, and what Return picks
};

struct Chip {
    QString id;
    QString label;
    bool operator==(const Chip&) const = default;
};

// Spaces and tabs go; newlines stay, since the field cannot hold one anyway.
QString query(const QString& search);
// Missions by title, archived ones gone: the store's list may be older than the
// marker file, which is looked at afresh (a file call per mission).
QList<Agent> missionOrder(const QList<Agent>& allMissions);
Listing list(const QList<TeamContact>& contacts, const QList<Agent>& allMissions, const QString& search,
             const QStringList& picks);
// The same with the missions already in `missionOrder`: it reads no file, so a
// keystroke in the search field costs no more than the matching.
Listing listIn(const QList<TeamContact>& contacts, const QList<Agent>& missions, const QString& search,
               const QStringList& picks);
Listing list(const AgentStore& store, const TeamChatState& state);
std::optional<TeamContact> bestMatch(const QList<TeamContact>& candidates, const QString& query);
// `picks` in order, each named after the first contact with its id, else after the
// mission agent of that name by its title, else the id itself.
QList<Chip> chips(const QStringList& picks, const QList<TeamContact>& contacts, const QList<Agent>& allMissions = {});
// "No one matches “<query>”."
QString noMatch(const QString& query);

// A row's click: unpick (keeping the search) or pick (clearing it).
void toggle(const QString& id, TeamChatState& state);
// Return in the search field: picks the best match and clears the search.
void submit(const Listing& listing, TeamChatState& state);
void removeChip(const QString& id, TeamChatState& state);
// A key press while the pane shows; true when it is consumed. A first Delete in
// an empty, focused search field selects the last chip, a second removes it;
// any other key clears the selection.
bool keyDown(bool isDelete, TeamChatState& state);

QString placeholder(const TeamChatState& state);
bool canType(const TeamChatState& state);
bool canSend(const TeamChatState& state);

// The way into the meeting pane: the agents the picks stand for, each once, in pick
// order: a mission for itself and its seats, a person's own agent; the assistant
// chairs every meeting and is left out. None when that leaves no one.
std::optional<QStringList> meetingInvites(const QStringList& picks);
// Opens the meeting pane with those agents as its picks; nothing when there are none.
void callMeeting(TeamChatState& state);

enum class Started { nothing, assistant, dm, group };
// Sends the typed message: to the assistant alone a fresh conversation, to one
// other contact a one-to-one chat, else a group. Picks stay as they are.
Started send(AgentStore& store, TeamChatState& state);

}  // namespace AddMembers
