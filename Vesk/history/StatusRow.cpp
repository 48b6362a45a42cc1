/*
 * Works out how long a row has run and words it in minutes and seconds.
 */
#include "history/StatusRow.h"

#include "base/Time.h"

std::optional<QString> StatusRow::took() const
{
    if (!started) return std::nullopt;
    const QDateTime end = ended ? *ended : Time::now();
    // Integer division truncates toward zero, for negative spans too.
    return tookText(started->msecsTo(end) / 1000);
}

QString StatusRow::tookText(qint64 seconds)
{
    // There are no hours: 3725 seconds give "62m 5s".
    if (seconds >= 60)
        return QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) + QLatin1Char('s');
    return QString::number(seconds) + QLatin1Char('s');
}
