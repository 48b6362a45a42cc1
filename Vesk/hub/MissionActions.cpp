/*
 * Builds the menu rows for one mission and carries out the chosen command. items() decides from
 * the marker files, the away status and the store which rows appear, and perform() switches on the
 * same Command values, so a new command needs a place in both. The rows are a snapshot from when
 * the menu was filled.
 */
#include "hub/MissionActions.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/MissionState.h"
#include "hub/HubState.h"
#include "hub/MissionPage.h"
#include "platform/Workspace.h"

namespace MissionActions {

QList<Item> items(const Agent& agent, const AgentStore& store, bool inPane)
{
    const MissionPage::Markers markers = MissionPage::markers(agent);
    QList<Item> out;
    // The page's own menu and archived missions skip this block, so their first row is Edit.
    if (!inPane && !markers.archived) {
        out << Item{Command::pull, MissionPage::isWatch(agent) ? QStringLiteral("Check now") : QStringLiteral("Pull now"),
                    !markers.done && !store.views().working(agent)};
        const bool away = MissionState::away(agent).has_value();
        // A mission that is done but also has an away status gets "Edit Status…" instead of
        // Resume.
        if (markers.done && !away)
            out << Item{Command::resume, QStringLiteral("Resume")};
        else
            out << Item{Command::status, away ? QStringLiteral("Edit Status…") : QStringLiteral("Set a Status…")};
    }
    out << Item{Command::edit, QStringLiteral("Edit…")};
    // A default Item is a divider, because that is the default of its command field.
    out << Item{};
    out << Item{Command::reveal, QStringLiteral("Show in File Manager")};
    out << Item{};
    out << Item{Command::archive, markers.archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive")};
    out << Item{};
    // The two flags are enabled and destructive, in that order.
    out << Item{Command::trash, QStringLiteral("Move to Trash"), true, true};
    return out;
}

void pull(const Agent& agent, AgentStore& store)
{
    store.launcher().vesk(QStringList{QStringLiteral("pull"), agent.name} + RoleSettings::shared().modelArgs(QStringLiteral("agents")));
}

void stop(const Agent& agent, AgentStore& store) { store.requests().stop(agent); }

void perform(Command command, const Agent& agent, AgentStore& store, HubState& state, const std::function<void()>& statusSheet)
{
    switch (command) {
    case Command::pull: pull(agent, store); break;
    case Command::resume: store.operations().setActive(agent, true); break;
    case Command::status:
        // An empty function is allowed and makes the command do nothing.
        if (statusSheet) statusSheet();
        break;
    case Command::edit:
        state.setSelection(HubSelection::mission(agent.name));
        state.setQuickEdit(agent.name);
        break;
    case Command::reveal: Workspace::shared().reveal(agent.dir); break;
    case Command::archive:
        // The marker is read again here, so the direction follows the files at this moment and not
        // the title items() made.
        if (MissionPage::markers(agent).archived)
            store.operations().unarchive(agent);
        else
            store.operations().archive(agent);
        break;
    case Command::trash:
        // Done before trash(), so the hub isn't left showing the mission while it is removed; a
        // selection on something else stays.
        if (state.selection() == HubSelection::mission(agent.name)) state.setSelection(HubSelection::shelf());
        store.recentlyDeleted().trash(agent);
        break;
    case Command::divider: break;
    }
}

}  // namespace MissionActions
