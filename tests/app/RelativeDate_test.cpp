// Relative dates as lists show when something last happened.
#include "app/RelativeDate.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

// The largest whole unit counts and the rest is dropped: 59 seconds stay seconds, 60 become a
// minute, 23 hours 59 minutes stay 23 hours, and 20 days are 20 / 7 = 2 weeks. A single day, week,
// month or year gets a name such as "yesterday"; a single second or minute keeps its number.
TEST(RelativeDate, NamedFormsWhereTheyExistAndCountsOtherwise)
{
    // Wednesday 19 March 2025, 10:00, in the tests' time zone.
    const QDateTime now(QDate(2025, 3, 19), QTime(10, 0));
    const struct {
        QDateTime date;
        const char* text;
    } table[] = {
        {now, "now"},
        {now.addSecs(-1), "1 second ago"},
        {now.addSecs(-59), "59 seconds ago"},
        {now.addSecs(-60), "1 minute ago"},
        {now.addSecs(-2 * 3600), "2 hours ago"},
        {now.addSecs(-23 * 3600 - 59 * 60), "23 hours ago"},
        {now.addDays(-1), "yesterday"},
        {now.addSecs(-36 * 3600), "yesterday"},
        {now.addDays(-2), "2 days ago"},
        {now.addDays(-6), "6 days ago"},
        {now.addDays(-7), "last week"},
        {now.addDays(-20), "2 weeks ago"},
        {now.addMonths(-1), "last month"},
        {now.addMonths(-5), "5 months ago"},
        {now.addYears(-1), "last year"},
        {now.addYears(-3).addDays(-40), "3 years ago"},
        {now.addSecs(5 * 60), "in 5 minutes"},
        {now.addSecs(3 * 3600), "in 3 hours"},
        {now.addDays(1), "tomorrow"},
        {now.addDays(8), "next week"},
        {now.addMonths(2), "in 2 months"},
    };
    // The reference time is passed in, so the results don't depend on when the test runs.
    for (const auto& row : table) EXPECT_EQ(RelativeDate::text(row.date, now), QString(row.text)) << row.text;
}

// One day back is "1 day ago" here, not "yesterday", and 14 days are 14 / 7 = "2 wk. ago". Days
// are written out and take a plural, while the abbreviated units keep one form for any count.
TEST(RelativeDate, ShortFormsCountWithShortUnitsAndNoNames)
{
    const QDateTime now(QDate(2025, 3, 19), QTime(10, 0));
    const struct {
        QDateTime date;
        const char* text;
    } table[] = {
        {now.addSecs(-30), "30 sec. ago"},
        {now.addSecs(-5 * 60), "5 min. ago"},
        {now.addSecs(-2 * 3600), "2 hr. ago"},
        {now.addDays(-1), "1 day ago"},
        {now.addDays(-3), "3 days ago"},
        {now.addDays(-14), "2 wk. ago"},
        {now.addMonths(-1), "1 mo. ago"},
        {now.addYears(-2), "2 yr. ago"},
        {now.addSecs(3 * 3600), "in 3 hr."},
    };
    for (const auto& row : table) EXPECT_EQ(RelativeDate::shortText(row.date, now), QString(row.text)) << row.text;
}

TEST(RelativeDate, CountsInTheLocalCalendarWhateverTheZoneOfTheStamp)
{
    // Local time, while the first stamp below is in UTC. Subtracting the clock readings as they
    // stand would give 10 - 8 = 2 hours instead of one.
    const QDateTime now(QDate(2025, 3, 19), QTime(10, 0));
    // 08:00 UTC is 09:00 here in winter: one hour back.
    EXPECT_EQ(RelativeDate::text(QDateTime(QDate(2025, 3, 19), QTime(8, 0), Qt::UTC), now), "1 hour ago");
    // A month counts by the calendar: 19 February to 19 March is one month, 28 days.
    EXPECT_EQ(RelativeDate::text(QDateTime(QDate(2025, 2, 19), QTime(10, 0)), now), "last month");
    // One day short of a full month: 20 February to 19 March is 27 days, and 27 / 7 gives 3 whole
    // weeks.
    EXPECT_EQ(RelativeDate::text(QDateTime(QDate(2025, 2, 20), QTime(10, 0)), now), "3 weeks ago");
}
