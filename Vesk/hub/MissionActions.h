#pragma once
#include "agents/Agent.h"

#include <QList>
#include <QString>
#include <functional>

class AgentStore;
class HubState;

// The commands on one mission as menu rows: the page's "…" menu (`inPane`) and
// the sidebar row's context menu. Worked out from the store and the marker files
// each time a menu is filled.
namespace MissionActions {

enum class Command { pull, resume, status, edit, reveal, archive, trash, divider };

struct Item {
    Command command = Command::divider;
    QString title;
    bool enabled = true;
    bool destructive = false;
    bool operator==(const Item&) const = default;
};

QList<Item> items(const Agent& agent, const AgentStore& store, bool inPane);

// Carries a command out. The status sheet is a window, so the menu hands it in.
void perform(Command command, const Agent& agent, AgentStore& store, HubState& state,
             const std::function<void()>& statusSheet);

// The engine's pull of the mission: "pull", the name and the agents' model.
void pull(const Agent& agent, AgentStore& store);
// The engine's stop of the mission; the store is read again once it ends.
void stop(const Agent& agent, AgentStore& store);

}  // namespace MissionActions
