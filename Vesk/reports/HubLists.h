#pragma once
#include "agents/Conversation.h"

#include <QList>
#include <QString>
#include <QStringList>

class AgentStore;

// The assistant's conversations as the hub groups them, and the chat channels.
namespace HubLists {
// Conversations whose first run's kind is neither "brief" nor "board".
QList<Conversation> talks(const AgentStore& store);
QList<Conversation> briefs(const AgentStore& store);       // first run "brief"
QList<Conversation> allMeetings(const AgentStore& store);  // first run "board"
// The distinct team names of the meetings, from each meeting's first run.
QStringList rooms(const AgentStore& store);

// "Mac", "Telegram", "Phone", "Talk", in the sidebar's order.
const QStringList& channels();
QString channelIcon(const QString& channel);   // empty for an unknown channel
QString channelTitle(const QString& channel);  // empty for an unknown channel

}  // namespace HubLists
