#pragma once
#include "agents/Agent.h"

class AgentStore;

// The sheet that sends a mission on vacation or brings it back; team chat's
// profiles and the hub's mission menu open it here.
namespace StatusSheet {
void open(const Agent& agent, AgentStore& store);
}
