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
    const std::unique_ptr<LaunchWork> work = recordingLaunch(calls, timers);
    if (flagsOnly) LaunchSteps::windowFlags(schedule, arguments, {work.get()});
    else LaunchSteps::schedule(schedule, arguments, {work.get()});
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
    const QStringList both = run({"--team-chat"}, 5000);
    EXPECT_EQ(both.count("0 openTeamChat") + both.count("1000 openTeamChat"), 2);

    edition("tavlin");
    EXPECT_FALSE(run({}, 5000).contains("1000 openTeamChat"));
}

// What a window shows is ready once the scenes are built: every flag and link opens
// its window at the first turn of the main queue, with no fixed wait.
TEST(LaunchSteps, LinksAndWindowFlagsOpenAtOnceInOrder)
{
    edition("tromble");
    struct Case { QStringList arguments; QStringList calls; } cases[] = {
        {{"--usage"}, {"0 toggleUsage"}},
        {{"--mirel"}, {"0 openMirelSetup"}},
        {{"--dock-open"}, {"0 openDock"}},
        {{"--team-chat", "--lenses", "--history"}, {"0 toggleHistory", "0 openLenses", "0 openTeamChat"}},
        {{"--settings"}, {"0 openSettings"}},
        {{"--mission", "news", "--mission", "other"}, {"0 showMission news"}},
        {{"--mission", "--usage"}, {"0 toggleUsage", "0 showMission --usage"}},
        {{"--mission"}, {}},
        {{"--fleet"}, {"0 showFleet"}},
        // The board is withheld in every edition, so a checklist never opens yet.
        {{"--checklist", "repo"}, {}},
        {{"--Usage", "usage", "--usage=1"}, {"0 openLink usage"}},
        // A link given to a cold start opens as one handed over; a flag's value is no link.
        {{"tromble://chat/mission/news"}, {"0 openLink tromble://chat/mission/news"}},
        {{"--mission", "tromble://x", "tromble://chat/mirel", "--team-chat"},
         {"0 openLink tromble://chat/mirel", "0 showMission tromble://x", "0 openTeamChat"}},
        {{"--dock-open", "--mirel", "--usage", "--history", "--settings", "--lenses", "--mission", "m", "--team-chat", "--fleet"},
         {"0 openDock", "0 toggleUsage", "0 openMirelSetup", "0 toggleHistory", "0 openSettings", "0 openLenses",
          "0 showMission m", "0 openTeamChat", "0 showFleet"}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.arguments, 0, true), c.calls) << c.arguments.join(' ').toStdString();
}

TEST(LaunchSteps, FleetWritesTheLayoutThatFollowsItWhateverItIs)
{
    edition("tromble");
    run({"--fleet"}, 5000, true);
    EXPECT_FALSE(Defaults::shared().contains("fleet.layout"));
    // "--fleet --usage": the layout becomes "--usage", and the usage window opens too.
    EXPECT_EQ(run({"--fleet", "--usage"}, 5000, true), (QStringList{"0 toggleUsage", "0 showFleet"}));
    EXPECT_EQ(Defaults::shared().text("fleet.layout"), "--usage");
    run({"--fleet", "radial", "--fleet", "org"}, 5000, true);
    EXPECT_EQ(Defaults::shared().get(FleetShots::layoutKey), "radial");
}

// The navigator may exist before the flag is read (a first-run window made it, or a
// running copy hands the flag on with its window open at another pane): the window
// opens at the named pane all the same, and at General for a name the sidebar does
// not list: unknown, Support in tromble, Chief of Staff while it is off.
TEST(LaunchSteps, SettingsPaneIsSetAtOnceFromTheFirstSettingsFlag)
{
    edition("tromble");
    const SettingsPane general = SettingsPane::general;
    struct Case { bool chiefOn; QStringList arguments; std::optional<SettingsPane> first; std::optional<SettingsPane> shown; } cases[] = {
        {false, {"--settings", "chats"}, SettingsPane::chats, SettingsPane::chats},
        {true, {"--settings", "chief"}, SettingsPane::chief, SettingsPane::chief},
        {false, {"--settings", "chief"}, std::nullopt, general},
        {false, {"--settings", "support"}, std::nullopt, general},
        {false, {"--settings", "support", "--settings", "dock"}, std::nullopt, general},
        {false, {"--settings", "Chats"}, std::nullopt, general},
        {false, {"--settings", "nope"}, std::nullopt, general},
        {false, {"--settings"}, SettingsPane::voice, SettingsPane::lenses},  // no value: left as it was
        {false, {"--settings", "--settings", "chats"}, std::nullopt, general},
    };
    for (const Case& c : cases) {
        Defaults::shared().setBool("labs.chief", c.chiefOn);
        SettingsNav::first() = SettingsPane::voice;
        SettingsNav::shared().setPane(SettingsPane::lenses);
        StartupSchedule schedule;
        FakeTimers timers;
        schedule.setArm(timers.arm());
        QStringList calls;
        const std::unique_ptr<LaunchWork> work = recordingLaunch(calls, timers);
        LaunchSteps::windowFlags(schedule, c.arguments, {work.get()});
        EXPECT_EQ(SettingsNav::first(), c.first) << c.arguments.join(' ').toStdString();
        timers.advanceTo(5000);
        EXPECT_EQ(calls, QStringList{}) << "the window waits for start()";
        schedule.start();  // the turn counts from here
        timers.advanceTo(5000);
        EXPECT_EQ(calls, QStringList{"5000 openSettings"});
        EXPECT_EQ(SettingsNav::shared().pane(), c.shown) << c.arguments.join(' ').toStdString();
    }
    EXPECT_TRUE(TestHome::readLog().contains("flags: no settings pane named support; General instead"));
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
