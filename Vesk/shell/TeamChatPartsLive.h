#pragma once

// Gives team chat's window the panes profiles draws beside a thread and the
// calls' sample call, without team chat including either.
namespace TeamChatPartsLive {

void install();

}  // namespace TeamChatPartsLive
