#pragma once
#include "agents/Run.h"
#include "teamchat/ChatID.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamLine.h"

#include <QList>

class AgentStore;

// Thread building: the lines of every kind of chat, derived from the store's
// runs, with day separators, cached per chat while the runs stay the same.
namespace Threads {
// The chat's lines, rebuilt only when the runs behind them (or the mission, or
// the assistant's name) changed since the last call for that chat.
QList<TeamLine> thread(const ChatID& chat, const AgentStore& store);
// The runs of the replies, in line order.
QList<Run> runs(const QList<TeamLine>& lines);
QList<MembersLinks::Link> links(const QList<TeamLine>& lines);
}  // namespace Threads
