#include "agents/AgentStore.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(Schedules, TodayAtTimeOfDay)
{
    FakeClock clock(QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::LocalTime));
    const QDateTime halfSeven(QDate(2026, 6, 10), QTime(7, 30), Qt::LocalTime);
    for (const char* text : {"7:30", "07:30", "7:x:30", ":7::30:"})
        EXPECT_EQ(AgentStore::today(QString::fromLatin1(text)), halfSeven) << text;
    for (const char* text : {"7", "7:30:15", "", "25:00", "7:60", "-1:30"})
        EXPECT_FALSE(AgentStore::today(QString::fromLatin1(text))) << text;
}

TEST(Schedules, TodayAcrossClockChanges)
{
    // Paris: 29 March 2026 skips 02:00–03:00; 25 October 2026 repeats 02:00–03:00.
    {
        FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime));
        const auto t = AgentStore::today(QStringLiteral("02:30"));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC));
    }
    {
        FakeClock clock(QDateTime(QDate(2026, 10, 25), QTime(12, 0), Qt::LocalTime));
        const auto t = AgentStore::today(QStringLiteral("02:30"));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
    }
}
