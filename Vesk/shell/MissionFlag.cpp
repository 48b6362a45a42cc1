/*
 * Resolves the value of a start flag to a page of the hub and opens it. The fixed word for the
 * shelf is tried first, then the missions, then the assistant's own agent, so a mission that bears
 * her name is picked before her. The result carries which kind of page was found, and the showing
 * step chooses the window call from that.
 */
#include "shell/MissionFlag.h"

#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "app/Mirel.h"
#include "base/Log.h"
#include "hub/view/AgentWindows.h"

#include <QFileInfo>

namespace MissionFlag {

std::optional<Agent> named(const AgentStore& store, const QString& value)
{
    // An empty value would otherwise match a mission whose title is empty.
    if (value.isEmpty()) return std::nullopt;
    const QList<const QList<Agent>*> lists{&store.allMissions(), &store.archived()};
    const QString folder = QStringLiteral("mission-") + value;
    // Folder names first: a title may repeat another mission's folder name.
    for (const QList<Agent>* list : lists)
        for (const Agent& agent : *list)
            if (agent.name == value || agent.name == folder) return agent;
    // Only agents marked as missions are matched by title; the folder pass above has no such test.
    for (const QList<Agent>* list : lists)
        for (const Agent& agent : *list)
            if (agent.mission && agent.title().compare(value, Qt::CaseInsensitive) == 0) return agent;
    return std::nullopt;
}

std::optional<Target> find(const AgentStore& store, const QString& value)
{
    if (value == QLatin1String("shelf")) return Target{true, std::nullopt, false};
    const std::optional<Agent> agent = named(store, value);
    if (!agent) {
        if (value.compare(Mirel::name(), Qt::CaseInsensitive) != 0 && value != QLatin1String("chat")) return std::nullopt;
        // Her agent is looked up by folder name whatever she is called; without one the result is
        // nothing, as for an unknown name.
        const std::optional<Agent> chat = store.views().agentNamed(QStringLiteral("chat"));
        if (!chat) return std::nullopt;
        return Target{false, chat, false, true};
    }
    return Target{false, agent, QFileInfo::exists(agent->dir + QStringLiteral("/archived"))};
}

void show(const QString& value)
{
    AgentStore& store = AgentStore::shared();
    // At a start the agents are published after the dock's first frame: looked for then.
    if (!store.firstReadDone()) {
        // The lambda keeps its own copy of the value, as the caller's string may be gone when the
        // signal comes. The single shot connection stops later signals from opening the page
        // again.
        QObject::connect(&store, &AgentStore::firstPublished, &store, [value] { show(value); },
                         Qt::SingleShotConnection);
        return;
    }
    const std::optional<Target> target = find(store, value);
    if (!target) {
        Log::line(QStringLiteral("flags: --mission: no mission named ") + value);
        return;
    }
    if (target->shelf) AgentWindows::showShelf();
    else if (target->assistant) AgentWindows::showAgent(*target->agent);
    else AgentWindows::showMission(*target->agent, target->allStatuses);
}

}  // namespace MissionFlag
