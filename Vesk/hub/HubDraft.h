#pragma once
#include "agents/Mission.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The mission being made or edited in the hub, as far as the hub itself needs
// it: the template it started from and its agents, the lead first.
struct HubDraft {
    QString templateId;
    QList<Mission::Satellite> satellites;

    bool operator==(const HubDraft&) const = default;
};

// One agent of a mission in the agent editor: a saved mission's (by folder
// name) or the draft's; `index` is absent for an agent being added.
struct AgentEditTarget {
    QUuid id;
    std::optional<QString> mission;
    std::optional<int> index;
    std::optional<Mission::Satellite> initial;

    bool operator==(const AgentEditTarget&) const = default;
};

namespace HubCommit {
// The agent editor's result applied to a list of agents: with an index, nothing
// removes that agent and a value replaces it; without one, a value is appended
// and nothing changes nothing. An index outside the list changes nothing.
void apply(QList<Mission::Satellite>& satellites, const std::optional<int>& index,
           const std::optional<Mission::Satellite>& result);
}  // namespace HubCommit
