// Whole days as a calendar counts them.
#include "app/ChatDates.h"

#include <gtest/gtest.h>

// A day counts only once the clock time has come round again: from 3 March 10:00 to 10 March 9:00
// is an hour short of seven days, hence 6, while 8:00 gives 7. Later dates count below zero, and
// an invalid date has no count.
TEST(ChatDates, WholeDaysCountFromTheClockTime)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    const struct {
        QDateTime date;
        std::optional<qint64> days;
    } table[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(8, 0)), 0},
        {QDateTime(QDate(2026, 3, 9), QTime(23, 0)), 0},   // not yet a whole day
        {QDateTime(QDate(2026, 3, 9), QTime(9, 0)), 1},
        {QDateTime(QDate(2026, 3, 3), QTime(10, 0)), 6},
        {QDateTime(QDate(2026, 3, 3), QTime(8, 0)), 7},
        {QDateTime(QDate(2026, 3, 11), QTime(10, 0)), -1},
        {QDateTime(), std::nullopt},
    };
    for (const auto& row : table) EXPECT_EQ(ChatDates::wholeDays(row.date, now), row.days) << row.date.toString().toStdString();
}
