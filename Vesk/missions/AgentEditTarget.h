#pragma once
#include "missions/MissionDraft.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class AgentStore;
class MissionHost;
class People;

// One agent of a mission in the agent editor: a saved mission's (by folder
// name) or the draft's; `index` is absent for an agent being added.
struct AgentEditTarget {
    QUuid id;
    std::optional<QString> mission;
    std::optional<int> index;
    std::optional<MissionDraft::Satellite> initial;

    bool operator==(const AgentEditTarget&) const = default;
};

namespace HubCommit {
// The agent editor's result applied to a draft's agents: with an index, nothing
// removes that agent and a value replaces it; without one, a value is appended
// and nothing changes nothing. An index outside the list changes nothing.
void apply(QList<MissionDraft::Satellite>& satellites, const std::optional<int>& index,
           const std::optional<MissionDraft::Satellite>& result);

// The agent editor's result applied where the target says: to the saved
// mission of that name (rebuilt from disk, its people updated, written at once
// without a pull), else to the host's draft. When the index no longer names an
// agent of the mission as stored, nothing changes and one line is logged.
void commit(const AgentEditTarget& target, const std::optional<MissionDraft::Satellite>& result, AgentStore& store,
            MissionHost& host, People& people);
}  // namespace HubCommit
