#pragma once

// Gives team chat's window the panes profiles draws beside a thread, the
// call's views and the needs check's words, without team chat including
// profiles, calls or setup.
namespace TeamChatPartsLive {

void install();

}  // namespace TeamChatPartsLive
