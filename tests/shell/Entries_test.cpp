// The shell's entry points that are built: team chat's direct chats (ids and member ids in
// the chat list's order), the talk keys switch, the checklist flag's window, and the
// hub's mission form.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "board/view/ChecklistWindow.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "platform/Defaults.h"
#include "shell/Entries.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QJsonObject>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Entries, DirectChatsInTheChatListsOrder)
{
    // The builder writes under the test's own data folder, so the store and the people list read
    // only what is set up here.
    DataFolder data(TestHome::dataFolder());
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // Writes one finished direct-chat run for an agent, with the other party on a newline-ended
    // line in its dm file. The builder comes back, so a call can chain a group file onto the run.
    const auto dm = [&](const QString& agent, const QString& id, const QString& party) {
        return data.run(agent, id, "Hi").status("done").kind("dm").file("dm", (party + "\n").toUtf8());
    };
    dm("person-ann", "20260301-080000", "person:ann");
    // This run and the next belong to different agents but carry the same group file, which is
    // what joins them into one chat below.
    dm("chat", "20260302-080000", "mirel").file("group", "group-0000000a");
    dm("person-ann", "20260302-080001", "person:ann").file("group", "group-0000000a");
    dm("chat", "20260303-080000", "mirel");
    AgentStore& store = AgentStore::shared();
    store.refresh();
    People::shared().load();

    QStringList got;
    for (const Entries::DirectChat& chat : Entries::directChats(store)) got << chat.id + ": " + chat.members.join(" ");
    // Four runs give three chats, newest first. The two grouped runs fold into one entry with the
    // group's id and both parties as members, while each ungrouped run keeps its own id. The group
    // stands between 20260303 and 20260301 by the time of its runs, 20260302, not by the text of
    // its id.
    EXPECT_EQ(got, (QStringList{"20260303-080000: mirel", "group-0000000a: mirel person:ann", "20260301-080000: person:ann"}));
    EXPECT_FALSE(TestHome::readLog().contains("direct chats: not built in"));
}

TEST(Entries, TheTalkKeysSwitchIsThePushToTalkAgents)
{
    EXPECT_TRUE(Entries::talkKeysOn());
    Entries::setTalkKeysOn(false);
    EXPECT_FALSE(Entries::talkKeysOn());
    // Reads the stored setting itself, so the switch has to write voiceAgent and not merely
    // remember its own state.
    EXPECT_EQ(Defaults::shared().boolean("voiceAgent"), false);
    EXPECT_FALSE(TestHome::readLog().contains("voice agent: not built in"));
}

TEST(Entries, TheChecklistFlagOpensThatRepositorysBoard)
{
    EngineRoot engine;
    engine.script("checklist", QJsonObject{{"verbs", QJsonObject{{"show", QJsonObject{{"stdout", R"({"name": "/src/tools", "items": []})"}}}}}});
    Entries::openChecklist("/src/tools");
    // The window is found under "repo:" followed by the path that was passed to openChecklist.
    QWidget* window = ChecklistWindow::window("repo:/src/tools");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "tools · Checklist"; }, 20000));
    // The flag's board reads once, then the window's own.
    const QStringList show{"checklist", "--by", "vuxel", "--json", "--repo", "/src/tools", "--", "show"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(show) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
    EXPECT_FALSE(TestHome::readLog().contains("checklist window: not built in"));
}

TEST(Entries, TheMissionFormEntriesOpenTheHubOnTheForm)
{
    EngineRoot engine;
    DataFolder data(TestHome::dataFolder());
    data.agent("chat");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    AgentStore::shared().refresh();
    HubState& state = AgentWindows::state();

    Entries::missionForm("mission-news");
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));
    EXPECT_EQ(state.draft().title, "News");
    ASSERT_TRUE(AgentWindows::window());
    EXPECT_TRUE(AgentWindows::window()->isVisible());

    // Two different misses: "chat" is an agent that exists but is no mission, and "mission-gone"
    // looks like a mission id but was never written.
    Entries::missionForm("chat");  // no mission: nothing changes
    Entries::missionForm("mission-gone");
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));

    Entries::newMission();
    EXPECT_EQ(state.selection(), HubSelection::editMission());
    // The draft still held "News" from the form opened above, so an empty title shows that the new
    // form does not inherit it.
    EXPECT_EQ(state.draft().title, "");
    EXPECT_EQ(state.galleryTab(), "Blank");
    EXPECT_FALSE(TestHome::readLog().contains("not built in"));
    // Both forms appeared and loaded their plugins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(QStringList{"plugins"}) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
}
