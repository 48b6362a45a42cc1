/*
 * Ties the chart to the hub's selection in both directions: shown and focus read it, pick writes
 * it. A selected mission counts only while the store lists an agent of that name, so a stale
 * selection gives no focus.
 */
#include "fleet/FleetFocus.h"

#include "agents/AgentStore.h"
#include "hubstate/HubPaneState.h"

namespace FleetFocus {

std::optional<Agent> shown(const HubPaneState& state, const AgentStore& store)
{
    const std::optional<HubSelection>& selection = state.selection();
    if (!selection || selection->kind != HubSelection::Kind::mission || !selection->value) return std::nullopt;
    for (const Agent& a : store.missions())
        if (a.name == *selection->value) return a;
    return std::nullopt;
}

std::optional<QString> focus(const HubPaneState& state, const AgentStore& store)
{
    if (const std::optional<Agent> agent = shown(state, store)) return agent->name;
    return std::nullopt;
}

void pick(const FleetNode& node, HubPaneState& state)
{
    state.setChartFull(false);
    state.setSelection(HubSelection::mission(node.agent.name));
}

}  // namespace FleetFocus
