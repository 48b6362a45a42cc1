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
    bool assistant = false;       // the agent is the assistant's own, shown at its page
};

// The mission a user names: by its folder name ("mission-trips"), that name
// without its "mission-", or the title the user sees ("Trips", in any case);
// the listed missions first, then the archived ones. Nothing when none is.
std::optional<Agent> named(const AgentStore& store, const QString& value);
// "shelf", the mission named so, or the assistant by her name (or her folder,
// "chat") when no mission has it; nothing when none is.
std::optional<Target> find(const AgentStore& store, const QString& value);
// Finds the target in the shared store and shows it in the hub; an unknown name
// is logged and opens nothing.
void show(const QString& value);

}  // namespace MissionFlag
