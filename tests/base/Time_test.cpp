/*
 * Checks the conversions between local times and their stored forms, and the clock that the
 * program reads. Most tests pair a good value with near misses, since a failed parse must give an
 * empty optional and not a wrong time. Only the clock test changes shared state, and it does so
 * within a block so that later tests see the real time again.
 */
#include "base/Time.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

TEST(Time, RunStampRoundTripsInLocalTime)
{
    // Where the zone has this gap, the time does not exist and Qt has to adjust it. So the test
    // asks only that its stamp can be parsed, not that it gives the same time.
    const QDateTime t(QDate(2026, 3, 29), QTime(2, 30, 5), Qt::LocalTime);  // Paris skips 02:00–03:00 that night
    const QDateTime real(QDate(2026, 1, 5), QTime(7, 8, 9), Qt::LocalTime);
    EXPECT_EQ(Time::runStamp(real), "20260105-070809");
    // Text after the stamp, here "-chat", is ignored.
    EXPECT_EQ(Time::parseRunStamp("20260105-070809-chat"), real);
    EXPECT_TRUE(Time::parseRunStamp(Time::runStamp(t)).has_value());
    for (const char* bad : {"", "2026010-070809", "20260105_070809", "20261305-070809", "2026010a-070809"})
        EXPECT_FALSE(Time::parseRunStamp(bad).has_value()) << bad;
}

TEST(Time, IsoLocalIsStrict)
{
    EXPECT_EQ(Time::isoLocal(QDateTime(QDate(2026, 12, 1), QTime(9, 0, 0), Qt::LocalTime)), "2026-12-01T09:00:00");
    EXPECT_EQ(Time::parseIsoLocal("2026-12-01T09:00:00"), QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::LocalTime));
    for (const char* bad : {"2026-12-01 09:00:00", "2026-12-01T09:00", "2026-02-30T09:00:00", "x"})
        EXPECT_FALSE(Time::parseIsoLocal(bad).has_value()) << bad;
}

TEST(Time, WeekdaysCountFromSundayWhenStored)
{
    // Stored days run from Sunday = 1, Qt's from Monday = 1 to Sunday = 7. So Qt's 7 is stored as
    // 1, and Qt's 6 as 7.
    const int stored[] = {1, 2, 3, 4, 5, 6, 7};
    const int qt[] = {7, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Time::qtWeekdayFromStored(stored[i]), qt[i]);
        EXPECT_EQ(Time::storedWeekdayFromQt(qt[i]), stored[i]);
    }
    // 2026-12-13 is a Sunday.
    EXPECT_EQ(Time::storedWeekdayFromQt(QDate(2026, 12, 13).dayOfWeek()), 1);
}

TEST(Time, ClockCanBeSet)
{
    const QDateTime fixed(QDate(2030, 1, 1), QTime(0, 0), Qt::LocalTime);
    {
        // The fake replaces the clock for as long as it lives. The block ends it, so the checks
        // below compare against the real time, with five seconds of slack for a slow run.
        FakeClock clock(fixed);
        EXPECT_EQ(Time::now(), fixed);
        clock.advance(90);
        EXPECT_EQ(Time::now(), fixed.addSecs(90));
        EXPECT_EQ(Time::nowMs(), fixed.addSecs(90).toMSecsSinceEpoch());
    }
    EXPECT_LT(qAbs(Time::now().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_LT(qAbs(Time::nowMs() - QDateTime::currentMSecsSinceEpoch()), 5000);
}

TEST(Time, HourAndMinuteFromStoredTimesOfDay)
{
    // Parts that are not numbers are dropped, and exactly two numbers must remain: "7:x:30" leaves
    // 7 and 30. Below, " 7:30" fails because " 7" is no number, which leaves only 30.
    const struct { const char* text; int hour, minute; } times[] = {
        {"7:30", 7, 30},  {"07:30", 7, 30}, {"7:x:30", 7, 30}, {":7::30:", 7, 30}, {"+7:+30", 7, 30},
        {"00:00", 0, 0},  {"23:59", 23, 59}, {"07:30:", 7, 30}, {"7:5", 7, 5},
    };
    for (const auto& t : times) EXPECT_EQ(Time::hourAndMinute(t.text), QTime(t.hour, t.minute)) << t.text;
    // A number too large for an hour is still a number: three numbers are no time.
    for (const char* text : {"7", "7:30:15", "", "25:00", "7:60", "-1:30", "a:b", " 7:30", "1:2:3", "+-7:30",
                             "99999999999999999999:7:30", "7:99999999999999999999"})
        EXPECT_FALSE(Time::hourAndMinute(text)) << text;
}
