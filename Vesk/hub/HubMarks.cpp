/*
 * Maps the hub's selection to the runs that showing it marks as read. Only missions() is searched,
 * so an archived mission yields nothing.
 */
#include "hub/HubMarks.h"

#include "agents/AgentStore.h"

namespace HubMarks {

QList<Run> runsToMark(const AgentStore& store, const std::optional<HubSelection>& selection)
{
    if (!selection || selection->kind == HubSelection::Kind::chat) {
        const std::optional<Agent> chat = store.views().chatAgent();
        const QList<Conversation> convs = chat ? store.views().conversations(chat->name) : QList<Conversation>();
        // Without a selection the first conversation passes at once, which makes it the default.
        for (const Conversation& c : convs)
            if (!selection || c.id == selection->text()) return c.turns;
        return {};
    }
    if (selection->kind == HubSelection::Kind::mission)
        for (const Agent& a : store.missions())
            if (a.name == selection->text()) return store.runs().value(a.name);
    return {};
}

}  // namespace HubMarks
