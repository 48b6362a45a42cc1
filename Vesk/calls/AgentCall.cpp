/*
 * Tells from the agent store whether a chat can be called, while start() only writes a log line
 * and leaves the call's state as it was.
 */
#include "calls/AgentCall.h"

#include "agents/AgentStore.h"
#include "base/Log.h"
#include "teamchat/TeamChatModel.h"

bool AgentCall::callable(const ChatID& chat, const AgentStore& store)
{
    switch (chat.kind) {
    // A direct chat counts only while its id still leads to a chat in the store.
    case ChatID::Kind::dm: return TeamChatModel::directChat(chat.value, store).has_value();
    case ChatID::Kind::mirel: return store.chatAgent().has_value();
    case ChatID::Kind::mission:
    case ChatID::Kind::meeting: return false;
    }
    return false;
}

void AgentCall::start(const ChatID& chat, AgentStore& store, bool video, bool screen)
{
    Q_UNUSED(chat);
    Q_UNUSED(store);
    Q_UNUSED(video);
    Q_UNUSED(screen);
    Log::line(QStringLiteral("call: not built in"));
}
