// Dates said against now, in the largest unit that is not zero.
#include "app/RelativeDate.h"

#include <gtest/gtest.h>

TEST(RelativeDate, SaysTheLargestUnitWithNamedNeighbours)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    const struct {
        qint64 seconds;
        const char* text;
    } table[] = {
        {0, "now"},
        {-30, "30 seconds ago"},
        {-60, "1 minute ago"},
        {-5 * 60, "5 minutes ago"},
        {3 * 3600, "in 3 hours"},
        {-23 * 3600, "23 hours ago"},
        {-30 * 3600, "yesterday"},
        {26 * 3600, "tomorrow"},
        {-3 * 86400, "3 days ago"},
        {-8 * 86400, "last week"},
        {15 * 86400, "in 2 weeks"},
        {-40 * 86400, "last month"},
        {-400 * 86400, "last year"},
        {3 * 366 * 86400, "in 3 years"},
        {3 * 365 * 86400, "in 2 years"},  // a day short of the third year
    };
    for (const auto& row : table)
        EXPECT_EQ(RelativeDate::text(now.addSecs(row.seconds), now), QString::fromUtf8(row.text)) << row.seconds;
}
