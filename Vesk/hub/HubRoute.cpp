/*
 * Turns the hub's selection into the page to show, along with its value, title and identity.
 * Selections that name a mission or contact are checked against the store, and one that no longer
 * exists leads to a "gone" page. Chat, new chat, fleet and no selection share one helper and
 * differ only in which conversation they ask for.
 */
#include "hub/HubRoute.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "reports/HubLists.h"
#include "teamchat/chats/Contacts.h"

namespace {

// `first` sets the default conversation and `wanted` replaces it only if it still exists. A chat
// selection passes `first` as false, so a deleted conversation gives an empty id and thus a new
// chat, not somebody else's thread.
HubRoute chatPage(const AgentStore& store, const std::optional<QString>& wanted, bool first)
{
    const std::optional<Agent> chat = store.views().chatAgent();
    if (!chat) return {HubRoute::Page::nothing, {}, {}, QStringLiteral("nothing")};
    QString id;
    const QList<Conversation> convs = store.views().conversations(chat->name);
    if (first && !convs.isEmpty()) id = convs.first().id;
    if (wanted)
        for (const Conversation& c : convs)
            if (c.id == *wanted) {
                id = c.id;
                break;
            }
    return {HubRoute::Page::chat, id, {}, QStringLiteral("chat:") + id};
}

}  // namespace

HubRoute::Column HubRoute::column(bool showChart, bool chartFull)
{
    if (!showChart) return Column::page;
    return chartFull ? Column::chart : Column::split;
}

HubRoute HubRoute::of(const std::optional<HubSelection>& selection, const AgentStore& store, const People& people)
{
    using K = HubSelection::Kind;
    if (!selection) return chatPage(store, std::nullopt, true);
    const QString v = selection->text();
    switch (selection->kind) {
    case K::chat: return chatPage(store, v, false);
    case K::newChat: return chatPage(store, std::nullopt, false);
    case K::fleet: return chatPage(store, std::nullopt, true);
    case K::mission: {
        // Archived missions keep their page, so both lists are searched before the mission counts
        // as gone.
        for (const QList<Agent>& list : {store.missions(), store.archived()})
            for (const Agent& a : list)
                if (a.name == v) return {Page::mission, v, a.title(), QStringLiteral("mission:") + v};
        return {Page::missionGone, v, {}, QStringLiteral("mission-gone")};
    }
    case K::editMission: return {Page::editMission, v, {}, QStringLiteral("edit:") + v};
    case K::shelf: return {Page::shelf, {}, QStringLiteral("Recently deleted"), QStringLiteral("shelf")};
    case K::briefs: return {Page::briefs, {}, QStringLiteral("Briefs"), QStringLiteral("briefs")};
    case K::room: return {Page::room, {}, QStringLiteral("Meeting room"), QStringLiteral("room")};
    case K::channel: {
        const QString title = HubLists::channelTitle(v);
        return {Page::channel, v, title.isEmpty() ? v : title, QStringLiteral("channel:") + v};
    }
    case K::agent:
        if (Contacts::contact(v, store)) return {Page::agent, v, {}, QStringLiteral("agent:") + v};
        return {Page::agentGone, v, {}, QStringLiteral("agent-gone")};
    case K::newAgent:
        // The head count is part of the identity: when a fourth person joins three, "new-agent-3"
        // becomes "new-agent-4" and the form starts fresh.
        return {Page::newAgent, {}, {}, QStringLiteral("new-agent-") + QString::number(people.all().size())};
    case K::person: return {Page::person, v, {}, QStringLiteral("person:") + v};
    }
    return {};
}
