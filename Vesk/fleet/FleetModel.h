#pragma once
#include "agents/Agent.h"

#include <QDateTime>
#include <optional>

class AgentStore;

// The fleet's schedule reading, as the mission pages and team chat ask it.
class FleetModel {
public:
    // The mission's next scheduled run. Answers none until the fleet charts
    // work out schedules.
    static std::optional<QDateTime> nextRun(const Agent& agent, const AgentStore& store);
};
