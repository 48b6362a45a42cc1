#include "shell/LaunchSteps.h"

#include "app/Flavor.h"
#include "app/SettingsNav.h"
#include "platform/Defaults.h"
#include "fleet/view/FleetShots.h"
#include "ShellTest.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

void edition(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
}

// Everything the schedule calls up to `until` ms after start.
QStringList run(const QStringList& arguments, int until, bool flagsOnly = false)
{
    StartupSchedule schedule;
    FakeTimers timers;
    schedule.setArm(timers.arm());
    QStringList calls;
    if (flagsOnly) LaunchSteps::windowFlags(schedule, arguments, recordingHooks(calls, timers));
    else LaunchSteps::schedule(schedule, arguments, recordingHooks(calls, timers));
    schedule.start();
    timers.advanceTo(until);
    return calls;
}

}  // namespace

TEST(LaunchSteps, ThePlainStartRunsEachStepAtItsDelay)
{
    edition("tromble");
    EXPECT_EQ(run({}, 130000), (QStringList{
                                   "500 registerLinks",
                                   "1000 moveToApplicationsCheck",
                                   "1000 otherBuildCheck",
                                   "1000 warnAboutTromble",
                                   "1000 startPermissions",
                                   "1500 setupCheck",
                                   "1500 welcomeOffer",
                                   "2000 migrateArchivedChats",
                                   "2000 startRelay",
                                   "2500 adoptPeople",
                                   "4000 startICloudPair",
                                   "5000 removeLeftovers",
                                   "60000 endVacations",
                                   "120000 endVacations",
                               }));
}

TEST(LaunchSteps, OstrillaOpensTeamChatAfterTheChecksUnlessRendering)
{
    edition("ostrilla");
    const QStringList plain = run({}, 1000);
    EXPECT_EQ(plain.mid(plain.size() - 2), (QStringList{"1000 startPermissions", "1000 openTeamChat"}));
    EXPECT_FALSE(run({"--render"}, 5000).contains("1000 openTeamChat"));
    // With "--team-chat" too it is opened twice and simply comes forward.
    EXPECT_EQ(run({"--team-chat"}, 5000).count("1000 openTeamChat"), 2);

    edition("tavlin");
    EXPECT_FALSE(run({}, 5000).contains("1000 openTeamChat"));
}

TEST(LaunchSteps, WindowFlagsOpenTheirWindowsAtTheirDelays)
{
    edition("tromble");
    struct Case { QStringList arguments; QStringList calls; } cases[] = {
        {{"--usage"}, {"1000 toggleUsage"}},
        {{"--mirel"}, {"0 openMirelSetup"}},
        {{"--dock-open"}, {"2000 openDock"}},
        {{"--team-chat", "--lenses", "--history"}, {"1000 toggleHistory", "1000 openLenses", "1000 openTeamChat"}},
        {{"--settings"}, {"1500 openSettings"}},
        {{"--mission", "news", "--mission", "other"}, {"1500 showMission news"}},
        {{"--mission", "--usage"}, {"1000 toggleUsage", "1500 showMission --usage"}},
        {{"--mission"}, {}},
        {{"--fleet"}, {"1000 showFleet"}},
        // The board is withheld in every edition, so a checklist never opens yet.
        {{"--checklist", "repo"}, {}},
        {{"--Usage", "usage", "--usage=1"}, {}},
        {{"--dock-open", "--mirel", "--usage", "--history", "--settings", "--lenses", "--mission", "m", "--team-chat", "--fleet"},
         {"0 openMirelSetup", "1000 toggleUsage", "1000 toggleHistory", "1000 openLenses", "1000 openTeamChat",
          "1000 showFleet", "1500 openSettings", "1500 showMission m", "2000 openDock"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.arguments, 5000, true), c.calls) << c.arguments.join(' ').toStdString();
}

TEST(LaunchSteps, FleetWritesTheLayoutThatFollowsItWhateverItIs)
{
    edition("tromble");
    run({"--fleet"}, 5000, true);
    EXPECT_FALSE(Defaults::shared().contains("fleet.layout"));
    // "--fleet --usage": the layout becomes "--usage", and the usage window opens too.
    EXPECT_EQ(run({"--fleet", "--usage"}, 5000, true), (QStringList{"1000 toggleUsage", "1000 showFleet"}));
    EXPECT_EQ(Defaults::shared().text("fleet.layout"), "--usage");
    run({"--fleet", "radial", "--fleet", "org"}, 5000, true);
    EXPECT_EQ(Defaults::shared().get(FleetShots::layoutKey), "radial");
}

// The navigator may exist before the flag is read (a first-run window made it, or a
// running copy hands the flag on with its window open at another pane): the window
// opens at the named pane all the same, and at General for a name it does not know.
TEST(LaunchSteps, SettingsPaneIsSetAtOnceFromTheFirstSettingsFlag)
{
    edition("tromble");
    const SettingsPane general = SettingsPane::general;
    struct Case { QStringList arguments; std::optional<SettingsPane> first; std::optional<SettingsPane> shown; } cases[] = {
        {{"--settings", "chats"}, SettingsPane::chats, SettingsPane::chats},
        {{"--settings", "chief"}, SettingsPane::chief, SettingsPane::chief},
        {{"--settings", "support", "--settings", "dock"}, SettingsPane::support, SettingsPane::support},
        {{"--settings", "Chats"}, std::nullopt, general},
        {{"--settings", "nope"}, std::nullopt, general},
        {{"--settings"}, SettingsPane::voice, SettingsPane::lenses},  // no value: left as it was
        {{"--settings", "--settings", "chats"}, std::nullopt, general},
    };
    for (const Case& c : cases) {
        SettingsNav::first() = SettingsPane::voice;
        SettingsNav::shared().setPane(SettingsPane::lenses);
        StartupSchedule schedule;
        FakeTimers timers;
        schedule.setArm(timers.arm());
        QStringList calls;
        LaunchSteps::windowFlags(schedule, c.arguments, recordingHooks(calls, timers));
        EXPECT_EQ(SettingsNav::first(), c.first) << c.arguments.join(' ').toStdString();
        timers.advanceTo(5000);
        EXPECT_EQ(calls, QStringList{}) << "the window waits for start()";
        schedule.start();  // the delay counts from here
        timers.advanceTo(10000);
        EXPECT_EQ(calls, QStringList{"6500 openSettings"});
        EXPECT_EQ(SettingsNav::shared().pane(), c.shown) << c.arguments.join(' ').toStdString();
    }
    SettingsNav::first() = std::nullopt;
}

TEST(LaunchSteps, ValuesFollowTheFirstOccurrence)
{
    EXPECT_EQ(LaunchSteps::valueAfter({"--mission", "a", "--mission", "b"}, "--mission"), "a");
    EXPECT_EQ(LaunchSteps::valueAfter({"x", "--mission"}, "--mission"), std::nullopt);
    EXPECT_EQ(LaunchSteps::valueAfter({"--mission", "--mission"}, "--mission"), "--mission");
    EXPECT_EQ(LaunchSteps::valueAfter({"--missions", "a"}, "--mission"), std::nullopt);
    EXPECT_TRUE(LaunchSteps::has({"a", "--usage"}, "--usage"));
    EXPECT_FALSE(LaunchSteps::has({"--usage2"}, "--usage"));
}
