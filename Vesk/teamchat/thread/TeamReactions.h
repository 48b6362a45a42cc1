#pragma once
#include "agents/Run.h"

#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class TeamChatState;

// The user's emoji reactions on a message. A run holds two lists: `reaction`
// on the reply and `reaction-question` on the user's own message, one emoji a
// line. On a mission report, 👍 and 👎 double as the report's rating.
namespace TeamReactions {

// The quick set of the menu's reaction row and the pill row's quick bar.
const QStringList& all();
// Shown on every reply instead of the files while set (the render mode's samples).
std::optional<QStringList>& preview();

// The file that holds one side's list.
QString fileName(bool mine);
// That side's list, in the order added. An empty reply list falls back to the
// rating: "useful" reads as 👍, "not" as 👎. `tick` is the state's reactTick,
// passed so callers redraw on every change; its value is not used.
QStringList get(const Run& run, bool mine, int tick = 0);
// Adds the emoji when absent, else takes it off; writes the list (or removes
// the file when it is empty), rates a report from the new list, and bumps the
// state's reactTick. Failures are silent.
void toggle(const QString& emoji, const Run& run, bool mine, bool report, AgentStore& store, TeamChatState& state);
void toggle(const QString& emoji, const Run& run, bool mine, bool report, AgentStore& store);  // TeamChat::state()

// The rating a report's list stands for: "useful" with 👍, else "not" with 👎, else "".
QString ratingOf(const QStringList& list);

}  // namespace TeamReactions
