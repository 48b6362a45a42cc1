// The program's navigation: views reach other areas' windows through it.
#include "agents/AgentStore.h"
#include "app/Navigation.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "shell/ShellNavigation.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QJsonObject>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ShellNavigation, TheMissionFormAndNewMissionOpenTheHubOnTheForm)
{
    EngineRoot engine;
    DataFolder data(TestHome::dataFolder());
    data.agent("chat");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    AgentStore::shared().refresh();
    HubState& state = AgentWindows::state();
    Navigation::install(std::make_unique<ShellNavigation>());
    Navigation& go = Navigation::shared();

    go.missionForm("mission-news");
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));
    EXPECT_EQ(state.draft().title, "News");
    ASSERT_TRUE(AgentWindows::window());
    EXPECT_TRUE(AgentWindows::window()->isVisible());

    go.missionForm("chat");  // no mission: nothing changes
    go.missionForm("mission-gone");
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));

    go.newMission();
    EXPECT_EQ(state.selection(), HubSelection::editMission());
    EXPECT_EQ(state.draft().title, "");
    EXPECT_EQ(state.galleryTab(), "Blank");
    EXPECT_FALSE(TestHome::readLog().contains("not built in"));
    // Both forms appeared and loaded their plugins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(QStringList{"plugins"}) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
    Navigation::install(nullptr);
}
