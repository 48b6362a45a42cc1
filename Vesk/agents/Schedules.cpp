#include "agents/Schedules.h"

#include "base/Time.h"

#include <QList>

#include <algorithm>

std::optional<QDateTime> Schedules::today(const QString& at)
{
    QList<qint64> numbers;
    for (const QString& piece : at.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QStringView digits(piece);
        if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) digits = digits.mid(1);
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            continue;
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        numbers << (ok ? value : -1);  // too large to be an hour or a minute
    }
    if (numbers.size() != 2) return std::nullopt;
    const qint64 hour = numbers.at(0), minute = numbers.at(1);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    const QDate date = Time::now().toLocalTime().date();
    const QTime time{int(hour), int(minute)};
    const QDateTime at0(date, time, Qt::LocalTime);
    if (!at0.isValid()) {
        // Skipped by a clock change: the first time after the gap.
        for (QTime t = time.addSecs(60); t > time; t = t.addSecs(60)) {
            const QDateTime candidate(date, t, Qt::LocalTime);
            if (candidate.isValid()) return candidate;
        }
        return std::nullopt;
    }
    // Repeated by a clock change: the first occurrence.
    for (int back : {3600, 1800, 7200}) {
        const QDateTime earlier = at0.addSecs(-back);
        if (earlier.date() == date && earlier.time() == time) return earlier;
    }
    return at0;
}
