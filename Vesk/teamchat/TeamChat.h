// teamchat/: team chat, derived from the store's runs and the people roster: chats,
// threads, the list, sending and queueing, group rounds, reactions, the composer
// without widgets. Team chat keeps no store of its own: each part derives its piece
// and names the parts it needs (Contacts, DirectChats, Threads, Summaries, Contexts,
// TeamChatSend, …); what is kept between calls is in TeamChatCaches. Here stand the
// state, the caches, the queue and the small value types; the parts stand in folders,
// each leaning only on this one and those before it: chats/ (which chats there are,
// their members, groups' rosters), thread/ (one chat's messages as shown), sending/
// (the send, whether a chat is busy, group rounds), list/ (the chat list, the chat to
// start on, links). The window and its parts are in view/; the panes beside the
// thread and the call's views come from higher areas by registration.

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
