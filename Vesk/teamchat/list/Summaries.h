#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatSummary.h"

#include <QDateTime>
#include <QList>
#include <QString>

class AgentStore;
class TeamChatState;

// The chat list: one row per chat with its preview, unread count and state,
// kept in the caches' one list entry; the dock's badge.
namespace Summaries {
// The rows in display order (pinned first, then newest first), rebuilt only when
// the store's runs or agents, the pause states, the assistant's name or the
// window's pins, mutes and archive marks changed.
QList<TeamChatSummary> summaries(const AgentStore& store);  // with TeamChat::state()
QList<TeamChatSummary> summaries(const AgentStore& store, const TeamChatState& state);
// Unread replies over the rows that are neither muted nor archived.
int badgeCount(const AgentStore& store);
// Today the clock time, within the week the abbreviated weekday, else day and abbreviated month.
QString listTime(const QDateTime& date);
}  // namespace Summaries
