#include "fleet/FleetModel.h"

std::optional<QDateTime> FleetModel::nextRun(const Agent&, const AgentStore&)
{
    return std::nullopt;
}

QString FleetModel::leadName(const std::optional<Mission>& mission)
{
    if (!mission) return QStringLiteral("agent");
    if (mission->role && !mission->role->isEmpty()) return *mission->role;
    if (mission->satellites && !mission->satellites->isEmpty()) return QStringLiteral("lead");
    const QString kind = mission->kind.value_or(QStringLiteral("orbit"));
    if (kind == QLatin1String("watch")) return QStringLiteral("watcher");
    if (kind == QLatin1String("heartbeat")) return QStringLiteral("heartbeat");
    return QStringLiteral("agent");
}
