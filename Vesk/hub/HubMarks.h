#pragma once
#include "agents/Run.h"
#include "hubstate/HubSelection.h"

#include <QList>
#include <optional>

class AgentStore;

namespace HubMarks {
// What the hub marks read while it shows the selection: the assistant's first
// (or chosen) conversation, or every run of a listed mission; nothing otherwise.
QList<Run> runsToMark(const AgentStore& store, const std::optional<HubSelection>& selection);
}  // namespace HubMarks
