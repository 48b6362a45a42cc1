/*
 * Derives a mission's standing from two sources: the runs in the table and the done marker in the
 * agent's folder, which is read from disk at each call. Whatever is said about runs starts from
 * pulls, so runs that are not reports never count. The reason for a stop asks for an absence
 * before it looks at reports. The table is held by reference, so it must outlive this object.
 */
#include "agents/MissionState.h"

#include "app/Dates.h"
#include "app/Clock.h"
#include "base/Time.h"

#include <QFileInfo>
#include <QLocale>

namespace {
const QString vacationSign = QString::fromUtf8("\xF0\x9F\x8F\x96\xEF\xB8\x8F");  // beach with umbrella
}

QList<Run> MissionState::pulls(const Agent& agent) const
{
    QList<Run> out;
    // Filtering keeps the table's order, which latest and pausedReason rely on to meet the newest
    // run first.
    for (const Run& run : m_runs.value(agent.name))
        if (run.isReport()) out << run;
    return out;
}

std::optional<Run> MissionState::latest(const Agent& agent) const
{
    QList<Run> kept;
    for (const Run& run : pulls(agent))
        if (run.status == QLatin1String("done") && run.result()) kept << run;
    // With members, a run of kind "report" wins even over a newer lead run of another kind;
    // failing that, the first run without a satellite is taken. Satellite runs alone give nothing.
    if (agent.mission && agent.mission->satellites && !agent.mission->satellites->isEmpty()) {
        for (const Run& run : kept)
            if (run.kind == QStringLiteral("report")) return run;
        for (const Run& run : kept)
            if (!run.satellite()) return run;
        return std::nullopt;
    }
    if (kept.isEmpty()) return std::nullopt;
    return kept.first();
}

MissionState::Worth MissionState::worth(const Agent& agent) const
{
    Worth w;
    for (const Run& run : pulls(agent)) {
        w.cost += run.cost().value_or(0);
        w.tokens += run.tokens().value_or(0);
        // Cost and tokens are added before this test, so unfinished and satellite runs count
        // towards them but not towards the reports.
        if (run.status != QLatin1String("done") || run.satellite()) continue;
        ++w.reports;
        if (run.seen) ++w.read;
        const auto rating = run.rating();
        if (rating == QStringLiteral("useful")) ++w.useful;
        else if (rating == QStringLiteral("not")) ++w.notUseful;
    }
    return w;
}

QString MissionState::pausedReason(const Agent& agent) const
{
    const QString marker = agent.dir + QStringLiteral("/done");
    if (!QFileInfo::exists(marker)) return {};
    const auto text = RunFiles::text(marker);
    if (text && text->startsWith(QLatin1String("archived"))) return QStringLiteral("Archived");
    // The marker "paused" also reads as an absence, so the cases below are reached only with other
    // marker text.
    if (const auto absence = away(agent)) return vacationLabel(*absence);
    if (agent.mission) {
        const QString kind = agent.mission->kind.value_or(QStringLiteral("orbit"));
        const QList<Run> reports = pulls(agent);
        if (kind == QLatin1String("watch")) {
            for (const Run& run : reports) {
                if (run.satellite()) continue;
                if (run.watchStatus() == QStringLiteral("done")) return QStringLiteral("Ended: condition met");
                // Only the newest lead run decides; an older one that met the condition does not
                // count.
                break;
            }
        }
        if (kind == QLatin1String("task") && !reports.isEmpty()) return QStringLiteral("Done");
    }
    return QStringLiteral("Paused");
}

std::optional<MissionState::Away> MissionState::away(const Agent& agent)
{
    const auto marker = RunFiles::word(agent.dir + QStringLiteral("/done"));
    if (!marker) return std::nullopt;
    if (*marker == QLatin1String("paused") || *marker == QLatin1String("vacation")) return Away{};
    const QString prefix = QStringLiteral("vacation until ");
    if (marker->startsWith(prefix)) {
        const auto until = Time::parseIsoLocal(marker->mid(prefix.size()));
        return Away{until};
    }
    return std::nullopt;
}

QString MissionState::vacationLabel(const Away& away)
{
    const QString onVacation = vacationSign + QStringLiteral(" On vacation");
    if (!away.until) return onVacation;
    const QDateTime end = away.until->toLocalTime();
    // Counts calendar days in local time, not spans of 24 hours: from 23:00 to 01:00 the next day
    // is 1, "until tomorrow".
    const qint64 days = Time::now().toLocalTime().date().daysTo(end.date());
    const QLocale locale;
    QString part;
    // Seven days ahead falls on today's weekday, so from there on the date is shown; six days
    // ahead still gives the weekday name. Zero days or an end already past gives a clock time.
    if (days >= 7) part = QStringLiteral("until ") + Dates::day(end.date(), {.year = false, .abbreviated = true});
    else if (days >= 2) part = QStringLiteral("until ") + locale.dayName(end.date().dayOfWeek(), QLocale::ShortFormat);
    else if (days == 1) part = QStringLiteral("until tomorrow");
    else part = QStringLiteral("until ") + Clock::time(end);
    return onVacation + QLatin1Char(' ') + part;
}
