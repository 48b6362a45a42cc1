/*
 * Sets up the hub for rendered pictures: scenes lists the names with their sizes, and build turns
 * the matching name into a fresh HubView. The name is read as a command that first moves the
 * shared hub state, so the view is made with its selection already in place. A name without a
 * branch of its own, such as "teamwork", leaves the selection alone.
 */
#include "hub/view/HubScenes.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "hub/HubState.h"
#include "hub/view/HubView.h"

#include <QWidget>

namespace HubScenes {

RenderScene::Drawn build(const QString& base)
{
    AgentStore& store = AgentStore::shared();
    store.refresh();
    HubState& state = AgentWindows::state();
    const QString person = QStringLiteral("workspace-person:");
    const QString agent = QStringLiteral("workspace-agent:");
    const QString edit = QStringLiteral("workspace-edit:");
    // The new agent, person and edit scenes draw on the people, so they are loaded before the
    // state or the view uses them.
    if (base == QLatin1String("workspace-new-agent") || base.startsWith(person) || base.startsWith(edit))
        People::shared().load();
    if (base.startsWith(edit)) {
        // A name no mission has leaves the hub as it was.
        const QString name = base.mid(edit.size());
        for (const Agent& a : store.allMissions())
            if (a.name == name) {
                // The draft goes in before the selection, so whatever answers the selection change
                // finds it there. Only the first mission of that name is used.
                state.setDraft(MissionDraft(a, People::shared()));
                state.setSelection(HubSelection::editMission(name));
                break;
            }
    } else if (base == QLatin1String("workspace-new-agent"))
        state.setSelection(HubSelection::newAgent());
    else if (base.startsWith(person))
        state.setSelection(HubSelection::person(base.mid(person.size())));
    else if (base.startsWith(agent))
        state.setSelection(HubSelection::agent(base.mid(agent.size())));
    return {std::make_unique<HubView>(store, state, People::shared()), {}};
}

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("workspace-edit:"), M::prefix, {1440, 1000}, 4, build},     // hub editing a mission
        {QStringLiteral("workspace-new-agent"), M::exact, {1440, 2000}, 4, build},  // hub's new agent page
        {QStringLiteral("workspace-person:"), M::prefix, {1440, 1000}, 4, build},   // hub at a person
        {QStringLiteral("workspace-agent:"), M::prefix, {1440, 1000}, 4, build},    // hub at an agent
        {QStringLiteral("teamwork"), M::exact, {1440, 860}, 2, build},              // hub as it stands
    };
}

}  // namespace HubScenes
