#pragma once
#include "agents/Agent.h"

#include <QString>
#include <optional>

class AgentStore;

// "--mission <name>": which mission the hub shows at start.
namespace MissionFlag {

struct Target {
    bool shelf = false;           // "shelf": Recently Deleted
    std::optional<Agent> agent;   // the named mission
    bool allStatuses = false;     // it is archived: the mission list shows every status
};

// "shelf", or the first agent of that name among the listed missions and then
// the archived ones; nothing when none has it.
std::optional<Target> find(const AgentStore& store, const QString& value);
// Finds the target in the shared store and shows it in the hub.
void show(const QString& value);

}  // namespace MissionFlag
