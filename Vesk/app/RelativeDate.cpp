/*
 * Puts the distance between two moments into words. text() and shortText() both go through
 * describe(), which finds the largest unit that fits and its whole count, then hands them to
 * phrase() for the wording. Years and months are counted by calendar steps, smaller units by
 * elapsed seconds.
 */
#include "app/RelativeDate.h"

namespace RelativeDate {
namespace {

struct Unit {
    const char* one;
    const char* many;
    const char* past;    // the named form one unit back, when there is one
    const char* future;  // one unit ahead
    const char* shortOne;
    const char* shortMany;
};

const Unit kYear{"year", "years", "last year", "next year", "yr.", "yr."};
const Unit kMonth{"month", "months", "last month", "next month", "mo.", "mo."};
const Unit kWeek{"week", "weeks", "last week", "next week", "wk.", "wk."};
const Unit kDay{"day", "days", "yesterday", "tomorrow", "day", "days"};
const Unit kHour{"hour", "hours", nullptr, nullptr, "hr.", "hr."};
const Unit kMinute{"minute", "minutes", nullptr, nullptr, "min.", "min."};
const Unit kSecond{"second", "seconds", nullptr, nullptr, "sec.", "sec."};

// The named form needs long units, a count of exactly 1 and a unit that has one: one day back is
// "yesterday", but "1 day ago" in short units. Hours and below hold nullptr there and always get a
// number.
QString phrase(const Unit& unit, qint64 count, bool past, bool shortUnits)
{
    if (!shortUnits && count == 1 && (past ? unit.past : unit.future))
        return QString::fromLatin1(past ? unit.past : unit.future);
    const char* name = shortUnits ? (count == 1 ? unit.shortOne : unit.shortMany) : (count == 1 ? unit.one : unit.many);
    const QString amount = QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(name);
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString describe(const QDateTime& date, const QDateTime& now, bool shortUnits)
{
    const auto phrase = [shortUnits](const Unit& unit, qint64 count, bool past) {
        // The qualified name is needed: the lambda has the same name and hides the function.
        return RelativeDate::phrase(unit, count, past, shortUnits);
    };
    const bool past = date <= now;
    // Count from the earlier moment up to the later one, in the local calendar.
    QDateTime from = (past ? date : now).toLocalTime();
    const QDateTime to = (past ? now : date).toLocalTime();

    // Stepping by calendar years respects leap years, and <= makes an exact anniversary count as a
    // full year. The remainder is dropped: 1 year and 11 months back is "last year".
    qint64 years = 0;
    while (from.addYears(1) <= to) from = from.addYears(1), ++years;
    if (years > 0) return phrase(kYear, years, past);
    qint64 months = 0;
    while (from.addMonths(1) <= to) from = from.addMonths(1), ++months;
    if (months > 0) return phrase(kMonth, months, past);

    // Less than a month is left here, so weeks reach 4 at most. Division rounds down: 20 days are
    // 1728000 s, and 1728000 / 604800 gives 2 weeks.
    const qint64 seconds = from.secsTo(to);
    if (seconds >= 7 * 86400) return phrase(kWeek, seconds / (7 * 86400), past);
    if (seconds >= 86400) return phrase(kDay, seconds / 86400, past);
    if (seconds >= 3600) return phrase(kHour, seconds / 3600, past);
    if (seconds >= 60) return phrase(kMinute, seconds / 60, past);
    if (seconds >= 1) return phrase(kSecond, seconds, past);
    // Reached when the moments are less than a second apart, in either direction.
    return QStringLiteral("now");
}

}  // namespace

QString text(const QDateTime& date, const QDateTime& now) { return describe(date, now, false); }
QString shortText(const QDateTime& date, const QDateTime& now) { return describe(date, now, true); }

}  // namespace RelativeDate
