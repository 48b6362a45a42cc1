#pragma once
#include "agents/Run.h"
#include "teamchat/ChatID.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class TeamChatState;

// What the window and the links read off the chat list and the threads.
namespace TeamChatStart {
// The chat to show when the window opens without one: the last selected chat
// while it still exists, else the first pinned chat with a row, else the first
// unpinned row. Nothing when there are no chats.
std::optional<ChatID> startingChat(const AgentStore& store, const TeamChatState& state);
// The shown chat's finished replies the user has not seen yet, in order.
QList<Run> unseenReplies(const ChatID& chat, const AgentStore& store);
// A direct chat as far as links go: its id and its members' contact ids.
struct DirectChatIDs {
    QString id;
    QStringList members;
};
// The direct chats' ids in the chat list's order, which puts pinned chats first, then the newest.
QList<DirectChatIDs> listedDirectChats(const AgentStore& store);
}  // namespace TeamChatStart
