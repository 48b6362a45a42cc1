#pragma once
#include "teamchat/TeamChatState.h"

// The team chat window's process-wide pieces. The window operations come with
// the window itself.
namespace TeamChat {
inline TeamChatState& state() { return TeamChatState::shared(); }
}  // namespace TeamChat
