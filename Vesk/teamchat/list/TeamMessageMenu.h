#pragma once
#include "agents/Run.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamMenuItem.h"

#include <QString>
#include <QStringList>

class AgentStore;
class TeamChatState;

// The menu of one message in a thread: the reaction row, Reply, Copy, Read
// Aloud, Forward, Show Files and Delete, built afresh each time it opens from
// the run, its reactions, the speech and the chat list of that moment.
namespace TeamMessageMenu {

// The text the menu copies, quotes and reads: the user's message without its
// quote, or the reply's result trimmed.
QString text(const Run& run, bool mine);

// `mine`: the user's own message; `report`: a mission report; `from`: the name
// a quote credits.
TeamMenu make(const Run& run, bool mine, bool report, const QString& from, const ChatID& chat, AgentStore& store,
              TeamChatState& state);

// Asks, then moves the run (the message and its reply together) to the trash.
void deleteMessage(const Run& run, bool report, AgentStore& store);

// The items in one line each, as the bench prints them: "[reactions]", "|",
// a title with " ▸(n)" for a submenu and " (off)" when disabled.
QStringList printed(const TeamMenu& menu);

}  // namespace TeamMessageMenu
