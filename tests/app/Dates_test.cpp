// One rule for every date the program shows: English words, the region's order of
// day and month, the region's clock unless the settings choose one.
#include "app/Dates.h"

#include "app/Clock.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/TestPaths.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Dates, EachRegionHasOneOrderAndOneClock)
{
    const QDateTime moment(QDate(2026, 12, 16), QTime(13, 5, 9));
    struct Row {
        const char* region;
        const char* clock;
        const char* full;      // the header's form: the weekday, the month in full
        const char* row;       // a list's form: the month abbreviated
        const char* dayMonth;  // no year
        const char* seconds;
    } table[] = {
        {"en_US", "system", "Wednesday, December 16, 2026 at 1:05 PM", "Dec 16, 2026 at 1:05 PM", "December 16", "1:05:09 PM"},
        {"en_GB", "system", "Wednesday, 16 December 2026 at 13:05", "16 Dec 2026 at 13:05", "16 December", "13:05:09"},
        {"de_DE", "system", "Wednesday, 16 December 2026 at 13:05", "16 Dec 2026 at 13:05", "16 December", "13:05:09"},
        {"fr_FR", "system", "Wednesday, 16 December 2026 at 13:05", "16 Dec 2026 at 13:05", "16 December", "13:05:09"},
        {"ar_EG", "system", "Wednesday, 16 December 2026 at 1:05 PM", "16 Dec 2026 at 1:05 PM", "16 December", "1:05:09 PM"},
        {"ja_JP", "system", "Wednesday, December 16, 2026 at 13:05", "Dec 16, 2026 at 13:05", "December 16", "13:05:09"},
        {"hu_HU", "system", "Wednesday, December 16, 2026 at 13:05", "Dec 16, 2026 at 13:05", "December 16", "13:05:09"},
        // The clock the settings choose wins over the region's; the order stays the region's.
        {"de_DE", "12", "Wednesday, 16 December 2026 at 1:05 PM", "16 Dec 2026 at 1:05 PM", "16 December", "1:05:09 PM"},
        {"en_US", "24", "Wednesday, December 16, 2026 at 13:05", "Dec 16, 2026 at 13:05", "December 16", "13:05:09"},
    };
    for (const Row& r : table) {
        const Dates::Region region = Dates::Region::of(QLocale(r.region), r.clock);
        const std::string which = std::string(r.region) + " " + r.clock;
        EXPECT_EQ(Dates::dayAt(moment, {.weekday = true}, region), r.full) << which;
        EXPECT_EQ(Dates::dayAt(moment, {.abbreviated = true}, region), r.row) << which;
        EXPECT_EQ(Dates::day(moment.date(), {.year = false}, region), r.dayMonth) << which;
        EXPECT_EQ(Dates::timeWithSeconds(moment.time(), region), r.seconds) << which;
    }
    // A stamp in another zone is dated in local time: 23:30 UTC is the next day in Paris.
    EXPECT_EQ(Dates::dayAt(QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC), {}, Dates::Region::of(QLocale("en_US"), "24")),
              "March 6, 2026 at 00:30");
    // The clock as the settings keep it, read at every call.
    Defaults::shared().set(Clock::styleKey, "12");
    EXPECT_FALSE(Dates::Region::current().uses24);
    Defaults::shared().set(Clock::styleKey, "24");
    EXPECT_TRUE(Dates::Region::current().uses24);
    EXPECT_EQ(Dates::time(QTime(9, 7)), "09:07");
    Defaults::shared().remove(Clock::styleKey);
}

TEST(Dates, TheDayComesFirstWhereTheRegionsLongDateSaysSo)
{
    EXPECT_FALSE(Dates::dayBeforeMonth("dddd, MMMM d, yyyy"));
    EXPECT_TRUE(Dates::dayBeforeMonth("dddd, d. MMMM yyyy"));
    EXPECT_TRUE(Dates::dayBeforeMonth("dddd d MMMM yyyy"));
    EXPECT_FALSE(Dates::dayBeforeMonth("yyyy'年'M'月'd'日'dddd"));
    EXPECT_FALSE(Dates::dayBeforeMonth("'d' MMMM d"));  // quoted text is no day
}

// Dates are worded in one place: no other source formats a day or a time of day from a
// locale's own patterns or a pattern of its own, which is how History came to write its
// header and its rows in two orders and two clocks.
TEST(Dates, NoOtherSourceWordsADate)
{
    // A pattern of a day and a month or of a 12-hour time, a locale's own date or time
    // pattern, or a date written in one of a locale's formats.
    const QRegularExpression wording(
        R"re("[^"\n]*(MMM[^"\n]*d|d[^"\n]*MMM|h:mm|\bAP\b)[^"\n]*"|timeFormat\(|dateFormat\(|\.toString\([^;]*?QLocale::(Long|Short)Format)re");
    const QStringList allowed{"app/Dates.cpp", "app/Clock.cpp"};
    QStringList found;
    QDirIterator files(VESK_SOURCE_DIR + "/Vesk", {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(VESK_SOURCE_DIR.size() + 6);
        if (allowed.contains(relative)) continue;
        const QString text = QString::fromUtf8(Files::read(path).value_or(QByteArray()));
        for (auto it = wording.globalMatch(text); it.hasNext();) found << relative + ": " + it.next().captured(0);
    }
    EXPECT_EQ(found, QStringList()) << found.join('\n').toStdString();
}
