// Another build of the program running beside this one: the first that runs,
// in a fixed order, is named, and "Quit <name>" asks only that process to end.
#include "setup/OtherBuild.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "platform/AppInfo.h"
#include "platform/Instances.h"
#include "setup/MoveToApplications.h"
#include "support/FakeAlerts.h"
#include "support/FakeProcesses.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

void asOtherEdition(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
    Flavor::current();
}

}  // namespace

TEST(OtherBuild, NoOtherBuildRunningShowsNothing)
{
    asOtherEdition("ostrilla");
    FakeProcesses processes;
    FakeAlerts alerts;
    // A stale entry: its process is gone.
    processes.add(300, {});
    Instances::writeEntry("com.quindle.ostrilla", 300, "1.0");
    processes.end(300);
    Instances::clearCache();
    OtherBuild::check();
    EXPECT_TRUE(alerts.shown().isEmpty());
    EXPECT_TRUE(processes.terminated.isEmpty());
}

TEST(OtherBuild, TheFirstRunningOtherBuildIsNamedAndAskedToQuit)
{
    asOtherEdition("ostrilla");
    FakeProcesses processes;
    FakeAlerts alerts;
    processes.add(200, {});
    processes.add(100, {});
    // Two other builds run; the builds are looked at by identifier, so the
    // release build under its former identifier comes first.
    Instances::writeEntry("com.quindle.ostrilla", 200, "2.0");
    Instances::writeEntry("com.dunmarra.ostrilla", 100, "1.0");
    const auto first = OtherBuild::first();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bundleId, "com.dunmarra.ostrilla");
    EXPECT_EQ(first->name, "Ostrilla (old ID)");
    EXPECT_EQ(first->pid, 100);

    alerts.answerWith(0);
    OtherBuild::check();
    ASSERT_EQ(alerts.shown().size(), 1);
    const Alerts::Alert& a = alerts.shown()[0];
    EXPECT_EQ(a.message, "Ostrilla (old ID) is also running");
    EXPECT_EQ(a.informative, "Two copies fight over the screenshot keys and " + Mirel::name()
                                 + "'s Telegram bot, so neither works well. Keep one running.");
    EXPECT_EQ(a.buttons, (QStringList{"Quit Ostrilla (old ID)", "Quit " + AppName::shown(), "Keep Both"}));
    // Only that one process is asked.
    EXPECT_EQ(processes.terminated, QList<qint64>{100});
    EXPECT_TRUE(TestHome::readLog().contains("other build: asked Ostrilla (old ID) to quit\n"));

    // Keep Both: nothing is sent.
    alerts.answerWith(2);
    OtherBuild::check();
    EXPECT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(processes.terminated, QList<qint64>{100});
}

TEST(OtherBuild, ThisBuildIsNeverTheOther)
{
    asOtherEdition("tromble");
    FakeProcesses processes;
    FakeAlerts alerts;
    processes.add(400, {});
    // Registered under this build's own identifier: not another build.
    Instances::writeEntry(AppInfo::bundleId(), 400, "1.0");
    EXPECT_FALSE(OtherBuild::first());
    OtherBuild::check();
    EXPECT_TRUE(alerts.shown().isEmpty());
    // The release build is.
    processes.add(401, {});
    Instances::writeEntry("com.dunmarra.tromble", 401, "1.0");
    alerts.answerWith(0);
    OtherBuild::check();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown()[0].buttons.value(0), "Quit Tromble");
    EXPECT_EQ(processes.terminated, QList<qint64>{401});
}

TEST(MoveToApplications, NoPathHereMeetsTheRule)
{
    struct Case {
        const char* path;
        bool applies;
    } cases[] = {{"/Volumes/Vesk/Vesk.app/Contents/MacOS", true},
                 {"/private/var/folders/x/AppTranslocation/1234/d/Vesk.app", true},
                 {"/usr/bin", false},
                 {"/opt/vesk/bin", false},
                 {"/home/sam/Volumes/bin", false}};
    for (const Case& c : cases) EXPECT_EQ(MoveToApplications::applies(c.path), c.applies) << c.path;
    const QString before = TestHome::readLog();
    MoveToApplications::check();
    EXPECT_EQ(TestHome::readLog(), before);
}
