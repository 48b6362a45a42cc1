#pragma once
#include "agents/Agent.h"
#include "fleet/FleetNode.h"

#include <optional>

class AgentStore;
class HubPaneState;

// How the fleet chart follows the hub: the mission it shows is the focus, and
// a click on any node shows that node's mission beside the chart.
namespace FleetFocus {
// The mission the hub shows; none for any other page.
std::optional<Agent> shown(const HubPaneState& state, const AgentStore& store);
std::optional<QString> focus(const HubPaneState& state, const AgentStore& store);
// Leaves the full-window chart, then selects the node's mission (a member's too).
void pick(const FleetNode& node, HubPaneState& state);
}  // namespace FleetFocus
