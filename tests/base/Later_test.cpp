/*
 * Checks that requests made in one turn of the event loop end in a single run, which happens only
 * once events are processed.
 */
#include "base/Later.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(Coalesced, RequestsInOneTurnRunOnceAndADirectRunDropsTheQueuedOne)
{
    QObject owner;
    int runs = 0;
    Coalesced work(&owner, [&] { ++runs; });
    work.request();
    work.request();
    work.request();
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // Three runs would show here if ran() left the request queued; the request after it must still
    // work.
    work.request();
    work.ran();  // done directly before the loop came round
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    work.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

TEST(Coalesced, AQueuedRunDiesWithItsOwner)
{
    int runs = 0;
    auto owner = std::make_unique<QObject>();
    auto work = std::make_unique<Coalesced>(owner.get(), [&] { ++runs; });
    work->request();
    // The owner goes first, with the request still pending.
    owner.reset();
    work.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
