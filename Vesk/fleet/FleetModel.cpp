#include "fleet/FleetModel.h"

std::optional<QDateTime> FleetModel::nextRun(const Agent&, const AgentStore&)
{
    return std::nullopt;
}
