// Day and month in the locale's order, and whole days as a calendar counts them.
#include "app/ChatDates.h"

#include <gtest/gtest.h>

TEST(ChatDates, DayAndMonthKeepTheLocalesOrder)
{
    const QDate date(2026, 3, 5);
    const struct {
        const char* locale;
        bool year;
        bool abbreviated;
        const char* want;
    } table[] = {
        {"en_US", false, false, "March 5"},
        {"en_US", true, false, "March 5, 2026"},
        {"en_US", false, true, "Mar 5"},
        {"en_US", true, true, "Mar 5, 2026"},
        {"en_GB", false, false, "5 March"},
        {"en_GB", true, false, "5 March 2026"},
        {"de_DE", false, false, "5. März"},
        {"de_DE", true, false, "5. März 2026"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ChatDates::dayAndMonth(date, row.year, row.abbreviated, QLocale(row.locale)), row.want)
            << row.locale << " " << row.year << row.abbreviated;
}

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
