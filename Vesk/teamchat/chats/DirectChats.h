#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Run.h"
#include "teamchat/chats/DirectChat.h"

#include <QList>
#include <QString>
#include <optional>

class AgentStore;
class TeamChatState;

// Direct and group chats, the assistant's conversations, meetings and lead
// reports, derived from the store's runs at every call.
namespace DirectChats {
QList<Conversation> directMessages(const AgentStore& store);
QList<DirectChat> directChats(const AgentStore& store);
std::optional<DirectChat> directChat(const QString& id, const AgentStore& store);
// Opens the person's newest one-to-one chat, else a new chat with the person picked.
void messagePerson(TeamChatState& state, const AgentStore& store, const QString& personId);
QList<Conversation> mirelConversations(const AgentStore& store);
QList<Conversation> meetings(const AgentStore& store);
// The mission's own report runs, newest first: its pulls without a `satellite` file.
QList<Run> reports(const AgentStore& store, const Agent& mission);
// The runs of a group chat grouped by the user's message they answered.
QList<QList<Run>> rounds(const DirectChat& chat);
}  // namespace DirectChats
