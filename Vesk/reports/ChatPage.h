#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/PendingImage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class HubPaneState;

// The hub's conversation pane without drawing: which rows it shows for the
// assistant's conversation (or a new chat), their texts, and how its composer
// is set up; and the send that the composer calls. Worked out anew whenever the
// store or the hub state publishes, never while painting.
struct ChatPage {
    // The first turn's kind; nothing without turns or without a kind file.
    std::optional<QString> kind;
    bool meeting = false;  // kind "board"
    bool brief = false;    // kind "brief"
    QString channel;       // "Mac", "Telegram", "Phone" or "Talk"

    // The meeting header: the attendees as capsules, or the one placeholder.
    QStringList capsules;
    std::optional<QString> about;  // "About: <agenda>"
    int headerBottom = 8;          // 2 above the agenda line

    // The back row to the channel's chat list (ordinary chats only).
    bool backRow = false;
    QString backSymbol;
    QString backTitle;
    QString backHelp;

    // The transcript, or the empty-state page of a new chat.
    bool transcript = false;
    QString emptySymbol;
    QString emptySummary;

    // The composer.
    QString placeholder;
    bool busy = false;
    std::optional<QByteArray> image;

    bool operator==(const ChatPage&) const = default;

    static ChatPage of(const Agent& agent, const std::optional<Conversation>& chat,
                       const std::optional<PendingImage>& pending);

    // The conversation the pane shows for a chat id: that conversation of the
    // agent, or nothing (a new chat, or one that is gone).
    static std::optional<Conversation> find(const AgentStore& store, const Agent& agent, const QString& id);

    // A reply follows the conversation; a first message asks the agent and
    // clears the selection, so the hub shows the new chat once it is read.
    // Nothing when it went out; else why the text stays in the field.
    static std::optional<QString> send(AgentStore& store, HubPaneState& state, const Agent& agent,
                                       const std::optional<Conversation>& chat, const QString& text);
};
