#pragma once
#include "agents/Agent.h"

#include <QDateTime>
#include <optional>

class AgentStore;

// The fleet's readings of missions, as the mission pages, team chat and the
// meeting set-up ask them.
class FleetModel {
public:
    // The word on a mission lead's box: its role, else "lead" for a team,
    // "watcher" or "heartbeat" by kind, else "agent" (also without a mission).
    static QString leadName(const std::optional<Mission>& mission);

    // The mission's next scheduled run. Answers none until the fleet charts
    // work out schedules.
    static std::optional<QDateTime> nextRun(const Agent& agent, const AgentStore& store);
};
