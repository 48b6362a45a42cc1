#pragma once
#include "agents/Conversation.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatAttachment.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QString>
#include <optional>

class AgentStore;
class TeamChatState;

// Sending in team chat: every message is one engine run (or one group round)
// started through the store; the engine's run folders are the only record.
// Main thread only.
namespace TeamChatSend {

struct SendResult {
    enum class Outcome { sent, queued, refused };
    Outcome outcome = Outcome::refused;
    QString notice;  // why a refused message was kept, for the composer to show
    bool sent() const { return outcome == Outcome::sent; }
};

// Why no answer can come in the chat, with what to do; none while one can. The
// assistant's chat needs its agent folder (with its persona) where the store reads it:
// a run of an agent the store does not list would never show.
std::optional<QString> unanswerable(const ChatID& chat, const AgentStore& store);

// Whether the chat still works on the user's last message, so a new one waits: the one
// place that says it, asked by the composer's submit, the send and the queue's flush.
bool busy(const ChatID& chat, const AgentStore& store, const TeamChatState& state);
// Sends the message (the quote header already applied), or queues it while the
// chat is still busy with the last one, or while no answer can come in it. A
// refused message is not cleared from the composer; with `clearBox`, a sent or
// queued one is.
SendResult send(const QString& text, const ChatID& chat, const std::optional<TeamChatAttachment>& attachment,
                AgentStore& store, TeamChatState& state, bool clearBox);
// Queues the message behind the chat's busy turn and, with `clearBox`, empties the
// composer's text and attachment. The one place a message waits.
SendResult enqueue(const QString& text, const ChatID& chat, const std::optional<TeamChatAttachment>& attachment,
                   TeamChatState& state, bool clearBox);
// The run a new message continues: the newest finished run with a session, when
// the conversation is on `channel` (when given) and was active in the last 12 hours.
std::optional<Run> continuing(const std::optional<Conversation>& conversation, const std::optional<QString>& channel);
// Sends what was typed while chats were busy, for chats no longer busy. Does
// nothing until the window has been made. Queued texts are joined only while
// they share one attachment; the rest wait for the next turn.
void flush(AgentStore& store, TeamChatState& state);

// A new one-to-one chat: its first run, marked as a direct message, then selected.
void startDM(const TeamContact& contact, const QString& text, AgentStore& store, TeamChatState& state);
// A new group with its roster, its first message handed to the group's turns.
void startGroup(const QList<TeamContact>& members, const QString& text, AgentStore& store, TeamChatState& state);
// Asks, then deletes the chat and forgets its pins, mute and archive marks.
void confirmDelete(const ChatID& chat, const QString& title, AgentStore& store, TeamChatState& state);

}  // namespace TeamChatSend
