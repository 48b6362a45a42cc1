// fleet/: the fleet's readings of missions, and the charts' layouts, geometry,
// zoom and inspector as data; the charts themselves are in view/.

#pragma once
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "agents/Run.h"
#include "fleet/FleetNode.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;

// The fleet's readings of missions, as the charts, the mission pages, team chat
// and the meeting set-up ask them. Nothing is kept: every call reads the store
// afresh, so callers ask when the store publishes, not while they paint.
class FleetModel {
public:
    // One node per mission of the store, in its order, each with its members.
    static QList<FleetNode> nodes(const AgentStore& store);

    // When the mission runs next, for display; none for a manual, stopped or
    // finished schedule. The store's own timer decides the real pulls.
    static std::optional<QDateTime> nextRun(const Agent& agent, const AgentStore& store);

    // The status word of a report run: "complete", "idle", "working", "error",
    // "waiting" or "done".
    static QString status(const std::optional<Run>& run, bool done);

    // What an agent reads, on one line.
    static QString sourcesLabel(const Mission::Sources& sources);

    // The word on a mission lead's box: its role, else "lead" for a team,
    // "watcher" or "heartbeat" by kind, else "agent" (also without a mission).
    static QString leadName(const std::optional<Mission>& mission);

    // Where the assistant can be reached: "Computer", then Telegram with its
    // bot, then "Phone", joined by " · ".
    static QString channels();
};
