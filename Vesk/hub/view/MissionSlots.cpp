/*
 * Builds the widgets the mission page takes from elsewhere, so the page needs none of their
 * headers; each is made without a parent here.
 */
#include "hub/view/MissionSlots.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "reports/view/MissionChat.h"
#include "hub/view/MissionInfo.h"
#include "hub/view/MissionRosterView.h"
#include "hub/view/MissionTags.h"


namespace MissionSlots {

MissionTags* tags(const std::optional<Mission>& mission)
{
    return new MissionTags(mission);
}

QWidget* info(const Agent& agent, AgentStore& store, std::function<void()> edit)
{
    return new MissionInfo(agent, store, std::move(edit));
}

QWidget* roster(const Agent& agent, AgentStore& store, HubState& state, bool notes)
{
    // The roster is given only the agent's name and looks the agent up in the store itself, so it
    // follows later changes.
    return new MissionRosterView(agent.name, store, state, People::shared(), notes);
}

QWidget* chat(const Agent& agent, AgentStore& store, HubState& state)
{
    return new MissionChat(agent, store, state);
}

}  // namespace MissionSlots
