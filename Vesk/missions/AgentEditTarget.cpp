/*
 * Turns the agent editor's result into a change of a roster. commit() picks that roster: a stored
 * mission, rebuilt as a fresh draft and saved after the change, or the draft the host has open.
 * Both ways end in apply(), which alone decides between append, replace and remove.
 */
#include "missions/AgentEditTarget.h"

#include "agents/AgentStore.h"
#include "base/Log.h"
#include "missions/MissionHost.h"
#include "missions/MissionSave.h"

namespace HubCommit {

void apply(QList<MissionDraft::Satellite>& satellites, const std::optional<int>& index,
           const std::optional<MissionDraft::Satellite>& result)
{
    if (!index) {
        if (result) satellites.append(*result);
        return;
    }
    if (*index < 0 || *index >= satellites.size()) return;
    // With three agents and index 1, a result replaces the second; no result removes it, and the
    // third moves down to index 1.
    if (result)
        satellites[*index] = *result;
    else
        satellites.removeAt(*index);
}

void commit(const AgentEditTarget& target, const std::optional<MissionDraft::Satellite>& result, AgentStore& store,
            MissionHost& host, People& people)
{
    if (target.mission) {
        for (const Agent& agent : store.allMissions()) {
            if (agent.name != *target.mission) continue;
            MissionDraft draft(agent);
            // The team may have changed on disk while the sheet was open.
            if (target.index && (*target.index < 0 || *target.index >= draft.satellites.size())) {
                // apply() would skip a stale index silently and the save would still run, so stop
                // here with a log line.
                Log::line(QStringLiteral("mission: ") + agent.name + QStringLiteral(" has no agent ") +
                          QString::number(*target.index) + QStringLiteral(" any more; edit not saved"));
                return;
            }
            apply(draft.satellites, target.index, result);
            MissionSave::commitPeople(draft, people);
            store.operations().save(draft.mission(), agent.name, false, false);
            return;
        }
    }
    // In place: the form stays open on the draft with its other edits.
    host.editDraft([&](MissionDraft& draft) { apply(draft.satellites, target.index, result); });
}

}  // namespace HubCommit
