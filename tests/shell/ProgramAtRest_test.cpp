// What keeps waking the program when nobody uses it: the parts made at start that
// could poll (the permission checks, work waiting for accessibility, the welcome
// window, the dock) hold no timer on a desktop that announces its changes, and
// still hear a grant when it comes. The timers are read from the event loop, not
// waited for.
#include "app/Access.h"
#include "app/Permissions.h"
#include "claudeapp/DockTile.h"
#include "claudeapp/Overlay.h"
#include "platform/Defaults.h"
#include "setup/WelcomeModel.h"
#include "support/FakePermissionProbe.h"
#include "support/LiveTimers.h"

#include <QCoreApplication>

#include <algorithm>
#include <gtest/gtest.h>

TEST(ProgramAtRest, OnADesktopThatAnnouncesChangesNothingPollsWhileAPermissionIsMissing)
{
    struct Case {
        const char* desktop;
        bool announcing;
        QList<int> intervals;  // of the timers left, sorted
    } cases[] = {
        {"announces its changes", true, {}},
        // Asked again and again: the permission checks, the waiting work, the welcome window.
        {"answers only when asked", false, {1500, 2000, 3000}},
    };
    for (const Case& c : cases) {
        FakePermissionProbe probe;
        probe.setAnnouncing(c.announcing);
        probe.setScreen(true);  // accessibility is the one missing
        LiveTimers live;
        int ran = 0;
        Access::whenTrusted([&ran] { ++ran; });
        Permissions permissions(probe);
        WelcomeModel welcome(permissions, SetupModel::Sources::live());
        welcome.start();
        Overlay dock(true);
        QCoreApplication::processEvents();

        const QList<LiveTimers::Timer> timers = live.timers();
        QList<int> intervals;
        for (const LiveTimers::Timer& t : timers) intervals << t.intervalMs;
        std::sort(intervals.begin(), intervals.end());
        EXPECT_EQ(intervals, c.intervals) << c.desktop << ":\n" << qPrintable(LiveTimers::list(timers));

        // The grant is heard either way, and the waiting work runs once.
        probe.announceAccessibility(true);
        if (!c.announcing) Access::tick();
        EXPECT_EQ(ran, 1) << c.desktop;
        EXPECT_TRUE(permissions.accessibility()) << c.desktop;
        EXPECT_TRUE(welcome.allNeeded()) << c.desktop;
        EXPECT_EQ(Access::pendingCount(), 0) << c.desktop;
        welcome.stop();
    }
}

TEST(ProgramAtRest, TheDockFollowsItsTileSizeSettingWithoutPolling)
{
    LiveTimers live;
    Overlay dock(true);
    EXPECT_TRUE(live.timers().isEmpty()) << qPrintable(LiveTimers::list(live.timers()));
    const double before = dock.iconSize();
    Defaults::shared().set(DockTile::sizeKey, before + 16);
    EXPECT_EQ(dock.iconSize(), before + 16);
}
