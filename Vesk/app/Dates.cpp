/*
 * Words dates in English, with the order of day and month and the clock form taken from a Region.
 * Region::of() derives both from a locale's formats and a clock style, and Region::current() does
 * so from the system locale and the stored setting on each call. day() and time() produce the two
 * halves that dayAt() joins, while the pattern functions return Qt format strings for the same two
 * choices.
 */
#include "app/Dates.h"

#include "app/Clock.h"
#include "platform/Defaults.h"

namespace Dates {
namespace {

// Day and month names, always English.
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

}  // namespace

bool dayBeforeMonth(const QString& format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        // Whichever of month and day number comes first decides: "dddd, MMMM d, yyyy" skips the
        // weekday, meets the M and gives false, while "d MMMM yyyy" gives true at its first
        // letter.
        if (c == QLatin1Char('M') || c == QLatin1Char('L')) return false;
        if (c == QLatin1Char('d')) {
            qsizetype run = 1;
            while (i + run < format.size() && format.at(i + run) == c) ++run;
            if (run <= 2) return true;  // "dddd" is the weekday's name
            // One less than the run, because the loop's own ++i steps over the last letter.
            i += run - 1;
        }
    }
    // A format with neither a day number nor a month counts as month first.
    return false;
}

Region Region::of(const QLocale& region, const QString& clockStyle)
{
    return {dayBeforeMonth(region.dateFormat(QLocale::LongFormat)),
            Clock::uses24For(clockStyle, region.timeFormat(QLocale::ShortFormat))};
}

Region Region::current()
{
    return of(QLocale::system(), Defaults::shared().get(Clock::styleKey));
}

QString day(const QDate& date, const Form& form, const Region& region)
{
    const QLocale& names = english();
    const QLocale::FormatType length = form.abbreviated ? QLocale::ShortFormat : QLocale::LongFormat;
    const QString month = names.monthName(date.month(), length);
    const QString number = QString::number(date.day());
    QString out;
    if (region.dayFirst) {
        out = number + QLatin1Char(' ') + month;
        if (form.year) out += QLatin1Char(' ') + QString::number(date.year());
    } else {
        out = month + QLatin1Char(' ') + number;
        if (form.year) out += QStringLiteral(", ") + QString::number(date.year());
    }
    // Added last so that it leads in both orders: "Tue, 5 Mar 2024" or "Tue, Mar 5, 2024" in the
    // short form with the year.
    if (form.weekday) out = names.dayName(date.dayOfWeek(), length) + QStringLiteral(", ") + out;
    return out;
}

QString time(const QTime& time, const Region& region)
{
    // The AM/PM marker in the interface's English (its region's: "PM", or "pm" in Britain).
    return Clock::timeOf(time, region.uses24);
}

QString timeWithSeconds(const QTime& time, const Region& region)
{
    if (region.uses24) return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    // The minutes as time() words them, the seconds put in before the marker.
    const QString shown = Clock::timeOf(time, false);
    // timeOf() puts a space after the minutes in its 12-hour form, so one is found: "2:05 PM"
    // splits at index 4, and 9 seconds make it "2:05:09 PM".
    const qsizetype space = shown.indexOf(QLatin1Char(' '));
    return shown.left(space) + QString::asprintf(":%02d", time.second()) + shown.mid(space);
}

QString hourPattern(const Region& region)
{
    return region.uses24 ? QStringLiteral("HH") : QStringLiteral("h AP");
}

QString dayMonthPattern(const Region& region)
{
    return region.dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d");
}

QString dayAt(const QDateTime& moment, const Form& form, const Region& region)
{
    return dayAt(moment, form, QStringLiteral(" at "), region);
}

QString dayAt(const QDateTime& moment, const Form& form, const QString& between, const Region& region)
{
    // Converted before it is split, so the day and the time belong to the same local moment even
    // when the zone shift crosses midnight.
    const QDateTime local = moment.toLocalTime();
    return day(local.date(), form, region) + between + time(local.time(), region);
}

}  // namespace Dates
