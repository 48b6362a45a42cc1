/*
 * Tells a mission's paused or archived state from marker files in its folder; only their presence
 * counts, not their contents.
 */
#include "missions/MissionMarkers.h"

#include "base/Files.h"

namespace {
bool markerThere(const QString& path)
{
    // An unreadable marker is still there.
    return !Files::contents(path).isMissing();
}
}  // namespace

MissionMarkers MissionMarkers::of(const Agent& agent)
{
    return {markerThere(agent.dir + QStringLiteral("/done")), markerThere(agent.dir + QStringLiteral("/archived"))};
}
