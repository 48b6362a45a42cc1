#pragma once
#include "agents/Agent.h"

#include <functional>
#include <optional>

class AgentStore;
class HubState;
class MissionTags;
class QWidget;

// The parts of the mission page made elsewhere: its tags, its info pop-over's
// content, its roster and the mission chat.
namespace MissionSlots {
// The mission's tags beside its title.
MissionTags* tags(const std::optional<Mission>& mission);
// The content of the "about this mission" pop-over; `edit` hands over to the quick edit.
QWidget* info(const Agent& agent, AgentStore& store, std::function<void()> edit);
// The roster of the mission's agents and people.
QWidget* roster(const Agent& agent, AgentStore& store, HubState& state, bool notes);
// The chat about the mission beside its runs.
QWidget* chat(const Agent& agent, AgentStore& store, HubState& state);
}  // namespace MissionSlots
