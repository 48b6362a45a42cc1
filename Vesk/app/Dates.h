#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

// Every date and time of day the program shows, by one rule: the words in English
// (the interface is English), the order of day and month of the user's region, and
// the 12- or 24-hour clock the settings choose ("system" follows the region).
namespace Dates {

struct Region {
    bool dayFirst = false;  // "16 Dec 2026", else "Dec 16, 2026"
    bool uses24 = true;     // "13:05", else "1:05 PM"

    // The desktop's region and the clock setting, read at every call.
    static Region current();
    // `region`'s order, and the clock of `clockStyle` ("24", "12" or "system") there.
    static Region of(const QLocale& region, const QString& clockStyle = QStringLiteral("system"));
};

struct Form {
    bool year = true;
    bool abbreviated = false;  // "Dec", else "December"
    bool weekday = false;      // "Wednesday, " before (with an abbreviated month, "Wed, ")
};

// "December 16, 2026", "16 Dec", "Wednesday, 16 December 2026" …
QString day(const QDate& date, const Form& form = {}, const Region& region = Region::current());
// "13:05" or "1:05 PM".
QString time(const QTime& time, const Region& region = Region::current());
// "13:05:09" or "1:05:09 PM".
QString timeWithSeconds(const QTime& time, const Region& region = Region::current());
// A moment in local time: its day, " at " and its time of day.
QString dayAt(const QDateTime& moment, const Form& form = {}, const Region& region = Region::current());
// The same with `between` in place of " at ".
QString dayAt(const QDateTime& moment, const Form& form, const QString& between, const Region& region = Region::current());

// Qt patterns by the same rule, for what formats dates itself (a chart's axis): the
// hour alone ("HH" or "h AP"), and the day with the abbreviated month ("d MMM" or "MMM d").
QString hourPattern(const Region& region = Region::current());
QString dayMonthPattern(const Region& region = Region::current());

// Whether a Qt date format puts the day before the month (a weekday's "dddd" aside).
bool dayBeforeMonth(const QString& dateFormat);

}  // namespace Dates
