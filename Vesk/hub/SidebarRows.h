#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"

#include <QDateTime>
#include <QList>
#include <QString>

class AgentStore;

// What the hub sidebar's rows say under their titles and which marks they
// carry, worked out from the store and the agent folders at drawing time.
namespace TeamRow {
// "Your team · 3 missions", or the invitation when there are none.
QString caption(int missions);
}  // namespace TeamRow

namespace MissionRow {
// The folder holds the `archived` marker.
bool archived(const Agent& agent);
// "archived", the stop reason in lower case, or the last run, the schedule and
// the team: "pulled 5 minutes ago · every 4 hours · lead + 2".
QString subtitle(const AgentStore& store, const Agent& agent, const QDateTime& now);
}  // namespace MissionRow

namespace PlaceRow {
// Some conversation's last turn is working.
bool working(const QList<Conversation>& chats);
// Some turn of some conversation is done and not seen.
bool unread(const QList<Conversation>& chats);
// "latest yesterday · 2": the first conversation's last turn and the count.
QString caption(const QList<Conversation>& chats, const QDateTime& now);
}  // namespace PlaceRow
