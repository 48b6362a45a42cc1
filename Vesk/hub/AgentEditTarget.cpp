/*
 * Writes the agent editor's result back into a draft's agent list in place.
 */
#include "hub/AgentEditTarget.h"

namespace HubCommit {

void apply(QList<MissionDraft::Satellite>& satellites, const std::optional<int>& index,
           const std::optional<MissionDraft::Satellite>& result)
{
    if (!index) {
        if (result) satellites.append(*result);
        return;
    }
    // With three agents, only 0 to 2 pass.
    if (*index < 0 || *index >= satellites.size()) return;
    if (result)
        satellites[*index] = *result;
    else
        satellites.removeAt(*index);
}

}  // namespace HubCommit
