#pragma once
#include "agents/Agent.h"

// The marker files of a mission's agent folder: "done" while it is paused or
// ended, "archived" once put away.
struct MissionMarkers {
    bool done = false;
    bool archived = false;
    bool operator==(const MissionMarkers&) const = default;

    static MissionMarkers of(const Agent& agent);
};
