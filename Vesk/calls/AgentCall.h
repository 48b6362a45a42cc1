#pragma once
#include "teamchat/ChatID.h"

class AgentStore;

// A voice call with the assistant, one contact or a group. For now it says which
// chats offer a call; the call itself is not built in yet.
class AgentCall {
public:
    // A direct chat the store knows, and the assistant's chat while its agent
    // exists; never a mission or a meeting.
    static bool callable(const ChatID& chat, const AgentStore& store);
    // Starts a call in the chat, with the camera on (`video`) and the whole screen
    // shared (`screen`); logs that calls are not built in.
    static void start(const ChatID& chat, AgentStore& store, bool video, bool screen);
};
