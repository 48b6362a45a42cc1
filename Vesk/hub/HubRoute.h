// hub/: the hub window: its state, sidebar, which page a selection shows, the
// agent, person and mission pages as data, and the toolbox. Drafting lives in
// missions/, runs and conversations in reports/, the charts in fleet/, and the
// state those set for the hub in hubstate/, below them.

#pragma once
#include "hubstate/HubSelection.h"

#include <QString>
#include <optional>

class AgentStore;
class HubState;
class People;

// Which page the hub's reading pane shows for the selection, with what.
struct HubRoute {
    enum class Page {
        nothing,      // no assistant agent for a chat page
        chat,         // the assistant's conversation `value`, or a new chat when empty
        mission,      // the mission page of agent `value`
        missionGone,  // "That mission is gone."
        editMission,  // the mission form over the state's draft
        shelf,
        briefs,
        room,
        channel,      // the channel `value`, titled `title`
        agent,        // the agent page of contact `value`
        agentGone,    // "That agent is gone."
        newAgent,
        person,       // the person page of `value`
    };
    Page page = Page::nothing;
    QString value;
    QString title;     // the page's title where it has one
    QString identity;  // a page with another identity starts fresh

    // The reading column: the page alone, page and chart side by side, or the chart alone.
    enum class Column { page, split, chart };
    static Column column(bool showChart, bool chartFull);

    static HubRoute of(const std::optional<HubSelection>& selection, const AgentStore& store, const People& people);

    bool operator==(const HubRoute&) const = default;
};
