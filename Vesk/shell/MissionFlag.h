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

// The mission a user names: by its folder name ("mission-trips"), that name
// without its "mission-", or the title the user sees ("Trips", in any case);
// the listed missions first, then the archived ones. Nothing when none is.
std::optional<Agent> named(const AgentStore& store, const QString& value);
// "shelf", or the mission named so; nothing when none is.
std::optional<Target> find(const AgentStore& store, const QString& value);
// Finds the target in the shared store and shows it in the hub; an unknown name
// is logged and opens nothing.
void show(const QString& value);

}  // namespace MissionFlag
