#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamMenuItem.h"

#include <QString>

class TeamChatState;

// A message waiting in a busy chat's queue, and what its menu does.
namespace QueuedLine {

// "Sends when <who> is done"
QString caption(const QString& who);
// Puts the entry's text back into the composer (in place of what it held) and
// takes the entry out of the queue; a queued attachment is dropped.
void edit(TeamChatState& state, const ChatID& chat, int index);
// Takes the entry out of the queue.
void dontSend(TeamChatState& state, const ChatID& chat, int index);
// "Edit" and "Don't Send", acting on the entry at `index` when chosen; an
// index past the queue's end (its entries were sent meanwhile) changes nothing.
TeamMenu menu(TeamChatState& state, const ChatID& chat, int index);

}  // namespace QueuedLine
