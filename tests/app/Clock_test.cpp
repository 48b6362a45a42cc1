/*
 * Checks how times of day are worded in a 12-hour or 24-hour style. The style is the text under
 * "clock.style" in the shared Defaults, which the cases rewrite between calls, so a call has to
 * see the latest value. Without a usable style the locale's short time format decides. time() and
 * dayTime() take a moment, while hhmm() takes stored text.
 */
#include "app/Clock.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"

#include <QLocale>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {
QDateTime at(int h, int m, QDate day = QDate(2024, 3, 11))  // a Monday
{
    return QDateTime(day, QTime(h, m), Qt::LocalTime);
}
}  // namespace

TEST(Clock, StylesPickTheHourCycle)
{
    const QString us = QLocale(QLocale::English, QLocale::UnitedStates).timeFormat(QLocale::ShortFormat);
    const QString de = QLocale(QLocale::German, QLocale::Germany).timeFormat(QLocale::ShortFormat);
    EXPECT_TRUE(Clock::uses24For("24", us));
    EXPECT_FALSE(Clock::uses24For("12", de));
    EXPECT_FALSE(Clock::uses24For("system", us));
    EXPECT_TRUE(Clock::uses24For("system", de));
    EXPECT_TRUE(Clock::uses24For("", de));
    // An unknown style is treated like "system", so the US format decides and gives the 12-hour
    // clock.
    EXPECT_FALSE(Clock::uses24For("twenty-four", us));
    EXPECT_TRUE(Clock::uses24For("system", ""));  // no format: "h", which has no AM/PM marker
    EXPECT_TRUE(Clock::formatIs24("HH 'and' mm"));  // a quoted "a" is no marker
    EXPECT_FALSE(Clock::formatIs24("h:mm ap"));
}

TEST(Clock, TimeByStoredStyle)
{
    Defaults& d = Defaults::shared();
    const struct { const char* style; int h, m; const char* text; } cases[] = {
        {"24", 14, 5, "14:05"},      {"24", 0, 7, "00:07"},      {"12", 14, 5, "2:05 PM"},
        {"12", 0, 7, "12:07 AM"},    {"12", 12, 0, "12:00 PM"},  {"12", 9, 30, "9:30 AM"},
        {"system", 14, 5, "2:05 PM"},  // en_US
        {nullptr, 23, 59, "11:59 PM"},  // absent counts as system
        {"bogus", 8, 1, "8:01 AM"},
    };
    for (const auto& c : cases) {
        // A null style removes the key, so that row tests a setting that is absent, not one that
        // holds empty text.
        if (c.style) d.setText("clock.style", c.style); else d.remove("clock.style");
        EXPECT_EQ(Clock::time(at(c.h, c.m)), QString::fromUtf8(c.text)) << (c.style ? c.style : "absent");
    }
    d.setText("clock.style", "24");
    EXPECT_EQ(Clock::dayTime(at(14, 5)), "Mon 14:05");
    d.setText("clock.style", "12");
    EXPECT_EQ(Clock::dayTime(at(14, 5, QDate(2024, 3, 16))), "Sat 2:05 PM");
}

TEST(Clock, StoredTimesShowInTheUsersStyleOrComeBackUnchanged)
{
    Defaults& d = Defaults::shared();
    // Two numbers in range make a time: "7:5" gains its zeros and the trailing colon of "07:30:"
    // is dropped. A lone number, a third part, a sign, a leading space or a value such as 25:00 or
    // 12:60 comes back as stored, in both styles.
    const struct { const char* stored; const char* as24; const char* as12; } cases[] = {
        {"07:30", "07:30", "7:30 AM"}, {"7:5", "07:05", "7:05 AM"},  {"23:59", "23:59", "11:59 PM"},
        {"00:00", "00:00", "12:00 AM"}, {"07:30:", "07:30", "7:30 AM"}, {"02:30", "02:30", "2:30 AM"},
        {"7", "7", "7"},               {"a:b", "a:b", "a:b"},       {"25:00", "25:00", "25:00"},
        {"12:60", "12:60", "12:60"},   {"1:2:3", "1:2:3", "1:2:3"}, {"", "", ""},
        {"-1:30", "-1:30", "-1:30"},   {" 7:30", " 7:30", " 7:30"},
    };
    // On the night the clocks go forward 02:30 does not exist, yet a stored 02:30 still reads as 02:30.
    FakeClock clock(QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::LocalTime));
    for (const auto& c : cases) {
        d.setText("clock.style", "24");
        EXPECT_EQ(Clock::hhmm(c.stored), QString::fromUtf8(c.as24)) << c.stored;
        d.setText("clock.style", "12");
        EXPECT_EQ(Clock::hhmm(c.stored), QString::fromUtf8(c.as12)) << c.stored;
    }
}
