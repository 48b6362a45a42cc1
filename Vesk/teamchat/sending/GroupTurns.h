#pragma once
#include "teamchat/chats/DirectChat.h"
#include "teamchat/TeamContact.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;

// Group chats' rounds, in which the chosen members answer one by one (the
// members and their order are in the group's roster, GroupRoster).
// Main thread only.
namespace GroupTurns {

// One round: the answers owed to one message of the user.
struct Turns {
    QStringList queue;  // contact ids still to answer, the next first
    QString text;
    QString round;  // "round-" + 8 lower-case hex digits
    std::optional<QByteArray> png;
    std::optional<QString> file;
    int handoffs = 0;
    std::optional<QString> current;  // the run under way
    QString agent;                   // its agent folder: run ids are unique within one agent only
};

// Rounds in progress by group id; in memory only.
QHash<QString, Turns>& active();
// Groups just made whose runs the store does not show yet.
QHash<QString, DirectChat>& fresh();

// The group as the store shows it, else as it was made.
std::optional<DirectChat> chat(const QString& groupID, const AgentStore& store);

// Opens a new round for the user's message (replacing the group's round, if
// any) and starts its first member's run. From then on the round moves on
// whenever the store publishes changed runs.
void send(const QString& text, const DirectChat& chat, const std::optional<QByteArray>& png,
          const std::optional<QString>& file, AgentStore& store);
// Rounds move on whenever the store publishes changed runs, from the first call
// on; whatever else listens to the store after this call hears of a change later.
void follow(AgentStore& store);
// Moves on every round whose current run has ended, following a hand-off.
void advance(AgentStore& store);
// How many hand-offs a round follows at most.
constexpr int handoffLimit = 2;

// Whether the group has a round in progress.
bool busy(const QString& groupID);
}  // namespace GroupTurns
