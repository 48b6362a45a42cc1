#include "app/RelativeDate.h"

namespace RelativeDate {
namespace {

struct Unit {
    const char* one;
    const char* many;
    const char* last;  // the named form one unit back, or null
    const char* next;  // one unit ahead
};

QString say(qint64 n, bool past, const Unit& unit)
{
    if (n == 1 && unit.last) return QString::fromUtf8(past ? unit.last : unit.next);
    const QString amount = QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? unit.one : unit.many);
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

// Whole calendar months from `from` to `to` (to later), counted the way a
// calendar steps: the day of month and the time must be reached.
int wholeMonths(const QDateTime& from, const QDateTime& to)
{
    int months = (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    while (months > 0 && from.addMonths(months) > to) --months;
    return months;
}

}  // namespace

QString text(const QDateTime& date, const QDateTime& now)
{
    const bool past = date < now;
    const QDateTime early = past ? date : now;
    const QDateTime late = past ? now : date;
    const qint64 seconds = early.secsTo(late);
    if (seconds < 1) return QStringLiteral("now");

    static const Unit years{"year", "years", "last year", "next year"};
    static const Unit months{"month", "months", "last month", "next month"};
    static const Unit weeks{"week", "weeks", "last week", "next week"};
    static const Unit days{"day", "days", "yesterday", "tomorrow"};
    static const Unit hours{"hour", "hours", nullptr, nullptr};
    static const Unit minutes{"minute", "minutes", nullptr, nullptr};
    static const Unit secs{"second", "seconds", nullptr, nullptr};

    const int monthCount = wholeMonths(early, late);
    if (monthCount >= 12) return say(monthCount / 12, past, years);
    if (monthCount >= 1) return say(monthCount, past, months);
    const qint64 dayCount = early.addMonths(monthCount).secsTo(late) / 86400;
    if (dayCount >= 7) return say(dayCount / 7, past, weeks);
    if (dayCount >= 1) return say(dayCount, past, days);
    if (seconds >= 3600) return say(seconds / 3600, past, hours);
    if (seconds >= 60) return say(seconds / 60, past, minutes);
    return say(seconds, past, secs);
}

}  // namespace RelativeDate
