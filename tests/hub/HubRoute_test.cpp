// Which page the reading pane shows for each selection, and the column.
#include "hub/HubRoute.h"
#include "teamchat/ChatData.h"

#include <gtest/gtest.h>

using Page = HubRoute::Page;

// One row for each kind of selection, with one extra row where an id is missing or archived. The
// page and its value are checked together, since several selections share a page.
TEST(HubRoute, EachSelectionHasItsPage)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260309-100000-a", "Hi");
    // The later of the two chats, and so the one that no selection and fleet both lead to.
    data.chatRun("chat", "20260309-110000-b", "Later");
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"satellites", QJsonArray{ChatData::satellite("x")}}});
    data.mission("mission-old", QJsonObject{{"title", "Old"}});
    // An empty file of this name is what makes the mission archived.
    data.agentFile("mission-old", "archived", {});
    data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann"));
    AgentStore& store = data.store();
    People& people = People::shared();

    // A missing chat and a missing mission differ: the chat falls back to a new one with an empty
    // value, while the mission gets a page of its own that keeps the id.
    const struct {
        std::optional<HubSelection> selection;
        Page page;
        QString value;
    } table[] = {
        {std::nullopt, Page::chat, "20260309-110000-b"},  // the newest conversation
        {HubSelection::fleet(), Page::chat, "20260309-110000-b"},
        {HubSelection::chat("20260309-100000-a"), Page::chat, "20260309-100000-a"},
        {HubSelection::chat("gone"), Page::chat, ""},  // a new chat
        {HubSelection::newChat(), Page::chat, ""},
        {HubSelection::mission("mission-news"), Page::mission, "mission-news"},
        {HubSelection::mission("mission-old"), Page::mission, "mission-old"},  // archived still opens
        {HubSelection::mission("mission-gone"), Page::missionGone, "mission-gone"},
        {HubSelection::editMission(), Page::editMission, ""},
        {HubSelection::shelf(), Page::shelf, ""},
        {HubSelection::briefs(), Page::briefs, ""},
        {HubSelection::room("team"), Page::room, ""},
        {HubSelection::channel("Telegram"), Page::channel, "Telegram"},
        {HubSelection::agent("mission-news/x"), Page::agent, "mission-news/x"},
        {HubSelection::agent("mirel"), Page::agent, "mirel"},
        {HubSelection::agent("mission-nope"), Page::agentGone, "mission-nope"},
        {HubSelection::newAgent(), Page::newAgent, ""},
        {HubSelection::person("ann-1a2b"), Page::person, "ann-1a2b"},
    };
    for (const auto& row : table) {
        const HubRoute route = HubRoute::of(row.selection, store, people);
        // An empty selection has no text to print, so a failure there reads "nil".
        EXPECT_EQ(route.page, row.page) << (row.selection ? row.selection->text().toStdString() : "nil");
        EXPECT_EQ(route.value, row.value);
    }
    // A channel without a title of its own goes by its name.
    EXPECT_EQ(HubRoute::of(HubSelection::channel("Odd"), store, people).title, "Odd");
    EXPECT_EQ(HubRoute::of(HubSelection::channel("Phone"), store, people).title, "Phone calls");
    // The new-agent form starts afresh after each person is added.
    EXPECT_EQ(HubRoute::of(HubSelection::newAgent(), store, people).identity, "new-agent-1");
}

// There is no "chat" agent folder here, so each selection that leads to the chat page above gives
// nothing instead.
TEST(HubRoute, WithoutTheAssistantChatPagesAreEmpty)
{
    ChatData data;
    AgentStore& store = data.store();
    // Each item is wrapped in an optional because a braced list in a loop needs one type
    // throughout.
    for (const auto& s : {std::optional<HubSelection>(), std::optional(HubSelection::chat("x")),
                          std::optional(HubSelection::newChat()), std::optional(HubSelection::fleet())})
        EXPECT_EQ(HubRoute::of(s, store, People::shared()).page, Page::nothing);
}

// The first switch decides whether the chart shows at all, so with it off the second has no
// effect. With both on, the chart takes the whole column.
TEST(HubRoute, TheColumnFollowsTheChartSwitches)
{
    EXPECT_EQ(HubRoute::column(false, false), HubRoute::Column::page);
    EXPECT_EQ(HubRoute::column(false, true), HubRoute::Column::page);
    EXPECT_EQ(HubRoute::column(true, false), HubRoute::Column::split);
    EXPECT_EQ(HubRoute::column(true, true), HubRoute::Column::chart);
}
