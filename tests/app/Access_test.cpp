/*
 * Checks that work needing the accessibility permission waits until it is granted. A fake probe
 * decides whether the process is trusted. Work handed in while it is not is queued and a timer
 * polls; the first tick after trust arrives runs the queue and drops the timer. This state is
 * shared by the whole process, so a test that leaves work queued affects what comes after it.
 */
#include "app/Access.h"

#include "support/FakePermissionProbe.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Access, WorkQueuedWhileUntrustedRunsOnceInOrderWhenTrustArrives)
{
    FakePermissionProbe probe;
    QStringList ran;
    for (const char* name : {"keys", "lenses", "talk"}) Access::whenTrusted([&ran, name] { ran << name; });

    QTimer* timer = Access::trustTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_EQ(Access::pendingCount(), 3);

    Access::tick();  // still untrusted: nothing runs, the poll goes on
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(Access::trustTimer(), timer);

    probe.setAccessibility(true);
    Access::tick();
    EXPECT_EQ(ran, (QStringList{"keys", "lenses", "talk"}));
    EXPECT_EQ(Access::trustTimer(), nullptr);
    EXPECT_EQ(Access::pendingCount(), 0);

    Access::tick();  // a stray tick runs nothing twice
    EXPECT_EQ(ran.size(), 3);
}

TEST(Access, WorkWhileTrustedRunsAtOnceWithoutATimer)
{
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    int ran = 0;
    // Runs inside the call itself, before whenTrusted() returns.
    Access::whenTrusted([&ran] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Access::trustTimer(), nullptr);
}

TEST(Access, AnUntrustedCallAfterTrustStartsANewPoll)
{
    FakePermissionProbe probe;
    int ran = 0;
    Access::whenTrusted([&ran] { ++ran; });
    probe.setAccessibility(true);
    Access::tick();
    probe.setAccessibility(false);
    Access::whenTrusted([&ran] { ++ran; });
    // The first piece of work ran on the tick and is not run again; the second waits, since trust
    // is asked for anew on each call.
    EXPECT_EQ(ran, 1);
    EXPECT_NE(Access::trustTimer(), nullptr);
}

TEST(Access, TheTimerTicksOnTheEventLoop)
{
    FakePermissionProbe probe;
    int ran = 0;
    Access::whenTrusted([&ran] { ++ran; });
    probe.setAccessibility(true);
    // Due now instead of in 2 s: the tick comes through the event loop, not a sleep.
    Access::trustTimer()->start(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}
