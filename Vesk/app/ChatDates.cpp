#include "app/ChatDates.h"

#include <QRegularExpression>

std::optional<qint64> ChatDates::wholeDays(const QDateTime& date, const QDateTime& now)
{
    if (!date.isValid() || !now.isValid()) return std::nullopt;
    qint64 days = date.date().daysTo(now.date());
    if (days > 0 && date.addDays(days) > now) --days;
    if (days < 0 && date.addDays(days) < now) ++days;
    return days;
}

QString ChatDates::dayAndMonth(const QDate& date, bool withYear, bool abbreviated, const QLocale& locale)
{
    // Qt has no date skeletons: take the locale's long date, drop the weekday
    // (and the year), keep the locale's order and punctuation between the rest.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy']*"));
    format.remove(weekday);
    if (!withYear) {
        static const QRegularExpression year(QStringLiteral("[^dM']*y+[^dM']*"));
        format.remove(year);
    }
    if (abbreviated) format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Separators left at either end by what was dropped.
    static const QRegularExpression ends(QStringLiteral("^[\\s,]+|[\\s,]+$"));
    format.remove(ends);
    return locale.toString(date, format);
}
