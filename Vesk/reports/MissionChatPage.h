#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"

#include <QString>
#include <optional>

class AgentStore;
class HubPaneState;

// The mission chat beside a mission's runs, without drawing: the conversation it
// shows (the agent's newest, none after "New"), its header, the invitation and
// how its composer is set up; and the send that the composer calls.
struct MissionChatPage {
    std::optional<Conversation> chat;
    QString title;        // the mission's title, or the agent's
    QString header;       // "Chat about <title>"
    QString placeholder;  // "Reply…" or "Ask about <title>…"
    bool busy = false;

    bool operator==(const MissionChatPage&) const = default;

    static MissionChatPage of(const Agent& agent, const AgentStore& store, bool newChat);

    // A reply follows the shown conversation; a first message starts a chat
    // about the mission and shows the newest conversation again. Nothing when it
    // went out; else why the text stays in the field.
    static std::optional<QString> send(AgentStore& store, HubPaneState& state, const Agent& agent,
                                       const std::optional<Conversation>& chat, const QString& text);
};
