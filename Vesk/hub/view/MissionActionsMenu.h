#pragma once
#include "agents/Agent.h"

class AgentStore;
class HubState;
class QMenu;

// Fills a menu with a mission's commands as they stand: the page's "…" menu
// (`inPane`) and the sidebar row's context menu.
namespace MissionActionsMenu {
void fill(QMenu* menu, const Agent& agent, AgentStore& store, HubState& state, bool inPane);
}
