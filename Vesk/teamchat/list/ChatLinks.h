#pragma once
#include "app/Flavor.h"
#include "teamchat/ChatID.h"
#include "teamchat/list/TeamChatStart.h"

#include <QString>
#include <functional>
#include <optional>

class AgentStore;

// Links of the edition's own scheme to team chat's chats, and the chats'
// copyable identifiers. Names and ids in a link's path are percent-encoded.
namespace ChatLinks {

// Who is in which direct chat.
using ChatMembers = std::function<QList<TeamChatStart::DirectChatIDs>(const AgentStore& store)>;

QString scheme();               // of the running edition
QString scheme(Flavor flavor);  // "tromble", "quindle", "tavlin"
// The chat's link; nothing for a meeting. A direct chat with one person is that
// person's link, so `chats` says who is in which.
std::optional<QString> link(const ChatID& chat, const AgentStore& store, const ChatMembers& chats = TeamChatStart::listedDirectChats);
// The chat's copyable identifier.
QString ident(const ChatID& chat, const AgentStore& store, const ChatMembers& chats = TeamChatStart::listedDirectChats);

}  // namespace ChatLinks
