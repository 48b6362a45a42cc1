#include "teamchat/list/TeamChatStart.h"

#include "agents/AgentStore.h"
#include "platform/Defaults.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChatSettings.h"
#include "teamchat/thread/Threads.h"

namespace TeamChatStart {

std::optional<ChatID> startingChat(const AgentStore& store, const TeamChatState& state)
{
    const QList<TeamChatSummary> rows = Summaries::summaries(store, state);
    const auto has = [&rows](const ChatID& id) {
        return std::any_of(rows.begin(), rows.end(), [&id](const TeamChatSummary& row) { return row.id == id; });
    };
    if (const auto saved = ChatID::fromKey(Defaults::shared().get(TeamChatSettings::selected)); saved && has(*saved))
        return saved;
    for (const QString& key : state.look().pins())
        if (const auto pinned = ChatID::fromKey(key); pinned && has(*pinned)) return pinned;
    for (const TeamChatSummary& row : rows)
        if (!row.pinned) return row.id;
    return std::nullopt;
}

QList<Run> unseenReplies(const ChatID& chat, const AgentStore& store)
{
    QList<Run> out;
    for (const Run& run : Threads::runs(Threads::thread(chat, store)))
        if (run.status == QLatin1String("done") && !run.seen) out << run;
    return out;
}

QList<DirectChatIDs> listedDirectChats(const AgentStore& store)
{
    const QList<::DirectChat> chats = DirectChats::directChats(store);
    QList<DirectChatIDs> out;
    for (const TeamChatSummary& row : Summaries::summaries(store)) {
        if (row.id.kind != ChatID::Kind::dm) continue;
        for (const ::DirectChat& chat : chats) {
            if (chat.id != row.id.value) continue;
            DirectChatIDs entry{chat.id, {}};
            for (const TeamContact& member : chat.members) entry.members << member.id;
            out << entry;
            break;
        }
    }
    return out;
}

}  // namespace TeamChatStart
