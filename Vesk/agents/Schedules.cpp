#include "agents/Schedules.h"

#include "base/Time.h"


std::optional<QDateTime> Schedules::today(const QString& at)
{
    const std::optional<QTime> hourMinute = Time::hourAndMinute(at);
    if (!hourMinute) return std::nullopt;
    const QDate date = Time::now().toLocalTime().date();
    const QTime time = *hourMinute;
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
