/*
 * Joins the chat list's rows with the derived direct chats, giving the ids of each chat and its
 * members in the list's order.
 */
#include "teamchat/TeamChat.h"

#include "teamchat/TeamChatModel.h"

namespace TeamChat {

QList<DirectChatIDs> directChats(const AgentStore& store)
{
    const QList<::DirectChat> chats = TeamChatModel::directChats(store);
    QList<DirectChatIDs> out;
    for (const TeamChatSummary& row : TeamChatModel::summaries(store)) {
        if (row.id.kind != ChatID::Kind::dm) continue;
        for (const ::DirectChat& chat : chats) {
            // A dm row that matches no direct chat adds nothing to the result.
            if (chat.id != row.id.value) continue;
            DirectChatIDs entry{chat.id, {}};
            for (const TeamContact& member : chat.members) entry.members << member.id;
            out << entry;
            break;
        }
    }
    return out;
}

}  // namespace TeamChat
