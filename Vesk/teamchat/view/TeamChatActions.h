#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatSummary.h"
#include "teamchat/TeamMenuItem.h"
#include "teamchat/thread/TeamWho.h"

class AgentStore;
class TeamChatState;

// The chat header's "More" menu: what can be done with the open chat, its
// middle block by kind of chat. Built anew from the models each time it opens.
namespace TeamChatActions {
TeamMenu make(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state);
// Archives or unarchives a chat; a mission's agent is stopped or resumed with it,
// and archiving the selected chat clears the selection.
void toggleArchive(const ChatID& chat, bool wasArchived, AgentStore& store, TeamChatState& state);
}  // namespace TeamChatActions

// The context menu of a chat row or pinned tile: calling, pinning, naming a
// group, muting, archiving and deleting.
namespace ChatRowMenu {
TeamMenu make(const TeamChatSummary& row, AgentStore& store, TeamChatState& state);
}  // namespace ChatRowMenu
