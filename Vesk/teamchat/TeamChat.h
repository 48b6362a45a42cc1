// teamchat/: team chat, derived from the store's runs and the people roster: chats,
// threads, the list, sending and queueing, group rounds, reactions, the composer
// without widgets. Team chat keeps no store of its own: each part derives its piece
// and names the parts it needs (Contacts, DirectChats, Threads, Summaries, Contexts,
// TeamChatSend, …); what is kept between calls is in TeamChatCaches. The window and
// its parts are in view/; the panes beside the thread and the call's views come from
// higher areas by registration.

#pragma once
#include "teamchat/TeamChatState.h"

// The team chat window's process-wide pieces the models need. The window itself
// (teamchat/view) marks itself made; queued messages wait until it is.
namespace TeamChat {
inline TeamChatState& state() { return TeamChatState::shared(); }
inline bool& windowMade()
{
    static bool made = false;
    return made;
}
}  // namespace TeamChat
