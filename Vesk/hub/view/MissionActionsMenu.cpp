/*
 * Rebuilds a menu from the list that MissionActions gives for an agent, and sends each click back
 * to it to be performed.
 */
#include "hub/view/MissionActionsMenu.h"

#include "agents/AgentStore.h"
#include "app/Navigation.h"
#include "hub/HubState.h"
#include "hub/MissionActions.h"

#include <QMenu>

namespace MissionActionsMenu {

void fill(QMenu* menu, const Agent& agent, AgentStore& store, HubState& state, bool inPane)
{
    menu->clear();
    for (const MissionActions::Item& item : MissionActions::items(agent, store, inPane)) {
        if (item.command == MissionActions::Command::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(item.title);
        a->setEnabled(item.enabled);
        a->setObjectName(item.title);
        // The agent and command are copied, as a click comes long after this loop. The store and
        // state are held by reference, so they must outlive the menu's actions.
        QObject::connect(a, &QAction::triggered, menu, [&store, &state, agent, command = item.command] {
            MissionActions::perform(command, agent, store, state, [agent] { Navigation::shared().openStatusSheet(agent.name); });
        });
    }
}

}  // namespace MissionActionsMenu
