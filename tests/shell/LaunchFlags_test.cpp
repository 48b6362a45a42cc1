// The window flags through the program's own navigation: "--mission" and "--fleet"
// bring the hub up on what they name.
#include "shell/LaunchWork.h"

#include "agents/AgentStore.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "platform/Defaults.h"
#include "shell/LaunchSteps.h"
#include "shell/ShellNavigation.h"
#include "ShellTest.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The flags alone, run with the program's callees until every delay has passed.
void runFlags(const QStringList& arguments)
{
    StartupSchedule schedule;
    FakeTimers timers;
    schedule.setArm(timers.arm());
    Navigation::install(std::make_unique<ShellNavigation>());
    const std::unique_ptr<LaunchWork> work = LaunchWork::program();
    LaunchSteps::windowFlags(schedule, arguments, {work.get()});
    schedule.start();
    timers.advanceTo(5000);
}

bool hubShown()
{
    return AgentWindows::window() && AgentWindows::window()->isVisible();
}

}  // namespace

TEST(LaunchFlags, MissionAndFleetFlagsShowTheHubOnWhatTheyName)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-news", {{"title", "News"}});
    data.mission("mission-old", {{"title", "Old"}});
    data.agentFile("mission-old", "archived", "");
    AgentStore::shared().refresh();
    HubState& hub = AgentWindows::state();

    // A name no mission has: nothing opens.
    runFlags({"--mission", "mission-gone"});
    EXPECT_FALSE(hubShown());

    struct Case {
        QStringList arguments;
        std::optional<HubSelection> selection;
        QString status;
        bool chart;
    } cases[] = {
        {{"--mission", "mission-news"}, HubSelection::mission("mission-news"), "active", false},
        // Archived: the list shows every status, so its row is there.
        {{"--mission", "mission-old"}, HubSelection::mission("mission-old"), "all", false},
        // The shelf: the chart is on while the window comes up, and the switch ends off.
        {{"--mission", "shelf"}, HubSelection::shelf(), "all", false},
        // The fleet: the chart's place beside the page the hub was showing.
        {{"--fleet"}, HubSelection::shelf(), "all", true},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.join(' ').toStdString();
        if (AgentWindows::window()) AgentWindows::window()->hide();
        runFlags(c.arguments);
        EXPECT_TRUE(hubShown()) << name;
        EXPECT_EQ(hub.selection(), c.selection) << name;
        EXPECT_EQ(hub.status(), c.status) << name;
        EXPECT_EQ(hub.showChart(), c.chart) << name;
        EXPECT_EQ(Defaults::shared().get(HubSettings::chart), c.chart) << name;
    }
    EXPECT_FALSE(TestHome::readLog().contains("not built in")) << TestHome::readLog().toStdString();
}
