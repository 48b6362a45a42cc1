#pragma once
#include "hub/MissionDraft.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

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
}  // namespace HubCommit
