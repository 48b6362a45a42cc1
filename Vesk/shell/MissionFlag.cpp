#include "shell/MissionFlag.h"

#include "agents/AgentStore.h"
#include "hub/view/AgentWindows.h"

#include <QFileInfo>

namespace MissionFlag {

std::optional<Target> find(const AgentStore& store, const QString& value)
{
    if (value == QLatin1String("shelf")) return Target{true, std::nullopt, false};
    for (const QList<Agent>* list : {&store.allMissions(), &store.archived()}) {
        for (const Agent& agent : *list) {
            if (agent.name != value) continue;
            return Target{false, agent, QFileInfo::exists(agent.dir + QStringLiteral("/archived"))};
        }
    }
    return std::nullopt;
}

void show(const QString& value)
{
    const std::optional<Target> target = find(AgentStore::shared(), value);
    if (!target) return;
    if (target->shelf) AgentWindows::showShelf();
    else AgentWindows::showMission(*target->agent, target->allStatuses);
}

}  // namespace MissionFlag
