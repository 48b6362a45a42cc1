/*
 * Decides which missions a check pulls, and words their schedules for display. runSchedules takes
 * one `now` for the whole check, starts the usage recording when it is time, then hands each
 * mission's runs, `now` and the previous check's time to due. Daily times go through on, which
 * turns a time of day into a moment on a given date across clock changes. The previous check's
 * time moves forward only after the whole list has been judged, so successive checks cover time
 * without gaps or overlaps.
 */
#include "agents/Schedules.h"

#include "app/Dates.h"
#include "agents/EngineContract.h"
#include "agents/MissionState.h"
#include "agents/RoleSettings.h"
#include "agents/ScheduleTime.h"
#include "app/Clock.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Defaults.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <cmath>

// --- the schedule's own rules -------------------------------------------------------

bool Mission::Schedule::allows(const QDateTime& at) const
{
    // Both ends count as inside: a moment exactly at `startAt` or `endAt` still passes.
    const double s = ScheduleTime::secondsOf(at);
    if (startAt && s < *startAt) return false;
    if (endAt && s > *endAt) return false;
    if (!weekdays) return true;
    return weekdays->contains(Time::storedWeekdayFromQt(at.toLocalTime().date().dayOfWeek()));
}

QString Mission::Schedule::day(double seconds)
{
    const auto t = ScheduleTime::instant(seconds);
    if (!t) return {};
    return Dates::day(t->toLocalTime().date(), {.year = false, .abbreviated = true});
}

QString Mission::Schedule::label() const
{
    if (onceAt) {
        const auto t = ScheduleTime::instant(*onceAt);
        return QStringLiteral("Once, ") + day(*onceAt) + QLatin1Char(' ') + (t ? Clock::time(*t) : QString());
    }
    QString text;
    if (const auto n = Schedules::everyMinutes(*this)) {
        text = *n == 1 ? QStringLiteral("Every minute") : QStringLiteral("Every %1 minutes").arg(*n);
    } else if (const auto h = Schedules::everyHours(*this)) {
        text = *h == 1 ? QStringLiteral("Every hour") : QStringLiteral("Every %1 hours").arg(*h);
    } else if (!dailyAt) {
        return QStringLiteral("Off");
    } else {
        const QString time = Clock::hhmm(*dailyAt);
        QList<qint64> days = weekdays.value_or(QList<qint64>());
        std::sort(days.begin(), days.end());
        if (everyDays && *everyDays >= 2) {
            text = QStringLiteral("Every %1 days at ").arg(*everyDays) + time;
        } else if (weekdays && days == QList<qint64>{2, 3, 4, 5, 6}) {
            text = QStringLiteral("Weekdays at ") + time;
        } else if (weekdays && weekdays->size() == 1) {
            // Numbers past 7 start over (8 is Sunday again), and so do those below 1.
            const qint64 stored = ((weekdays->first() - 1) % 7 + 7) % 7 + 1;
            // C++ keeps the sign in a remainder, hence the added 7 above: a stored 0 gives (-1 +
            // 7) % 7 + 1 = 7, Saturday, and 8 gives 1.
            const QString name = QLocale().dayName(Time::qtWeekdayFromStored(int(stored)), QLocale::LongFormat);
            text = QStringLiteral("Every ") + name + QStringLiteral(" at ") + time;
        } else {
            text = QStringLiteral("Every day at ") + time;
        }
    }
    if (startAt && *startAt > ScheduleTime::secondsOf(Time::now())) text += QStringLiteral(", from ") + day(*startAt);
    if (endAt) text += QStringLiteral(", until ") + day(*endAt);
    return text;
}

// --- when a mission is due ------------------------------------------------------------

Schedules::Schedules(EngineLauncher& launcher, const RunTable& runs, QObject* parent)
    : QObject(parent), m_launcher(launcher), m_runs(runs), m_lastCheck(Time::now())
{
    m_scheduler.setInterval(checkSeconds * 1000);
}

std::optional<QDateTime> Schedules::today(const QString& at)
{
    return on(Time::now().toLocalTime().date(), at);
}

std::optional<QDateTime> ScheduleTime::instant(double seconds)
{
    // The limit keeps the cast below in range: 1e13 s is 1e16 ms, well within a qint64, while
    // casting NaN or infinity would be undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13) return std::nullopt;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0)));
    if (!t.isValid()) return std::nullopt;
    return t;
}

double ScheduleTime::secondsOf(const QDateTime& t)
{
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> Schedules::on(const QDate& date, const QString& at)
{
    const std::optional<QTime> hourMinute = Time::hourAndMinute(at);
    if (!hourMinute || !date.isValid()) return std::nullopt;
    const QTime time = *hourMinute;
    const QDateTime at0(date, time, Qt::LocalTime);
    if (!at0.isValid()) {
        // Skipped by a clock change: the first time after the gap.
        for (QTime t = time.addSecs(60); t > time; t = t.addSecs(60)) {
            // With 02:00 to 03:00 skipped, 02:30 tries 02:31, 02:32 and so on until 03:00 is
            // valid. Adding past midnight wraps to a time not above the start, which ends the
            // loop.
            const QDateTime candidate(date, t, Qt::LocalTime);
            if (candidate.isValid()) return candidate;
        }
        return std::nullopt;
    }
    // Repeated by a clock change: the first occurrence.
    for (int back : {3600, 1800, 7200}) {
        // If 01:30 occurs twice and `at0` is the second, one hour earlier reads 01:30 on the same
        // date and is returned. On an ordinary day it reads 00:30 and fails the test. The other
        // steps cover shifts of half an hour and two hours.
        const QDateTime earlier = at0.addSecs(-back);
        if (earlier.date() == date && earlier.time() == time) return earlier;
    }
    return at0;
}

std::optional<qint64> Schedules::everyMinutes(const Mission::Schedule& schedule)
{
    if (schedule.everyMinutes && *schedule.everyMinutes >= 1) return schedule.everyMinutes;
    return std::nullopt;
}

std::optional<qint64> Schedules::everyHours(const Mission::Schedule& schedule)
{
    if (schedule.everyHours && *schedule.everyHours >= 1) return schedule.everyHours;
    return std::nullopt;
}

// A working run blocks everything, a one-time moment ignores the bounds and weekdays, and those
// gate the repeating rules. Nothing is stored here: the caller moves `lastCheck` itself.
Schedules::Pull Schedules::due(const Mission::Schedule& s, const QList<Run>& reports, const QDateTime& now,
                               const QDateTime& lastCheck)
{
    for (const Run& run : reports)
        if (run.status == QLatin1String("working")) return Pull::no;
    // The newest report's start; none means the distant past.
    const std::optional<QDateTime> last = reports.isEmpty() ? std::nullopt : reports.first().date();

    // `lastCheck` plays no part, so a one-time moment that passed while the program was closed is
    // still pulled at the next check, unless there is already a report.
    if (s.onceAt) return ScheduleTime::secondsOf(now) >= *s.onceAt && reports.isEmpty() ? Pull::once : Pull::no;
    if (!s.allows(now)) return Pull::no;

    // With a 15 minute interval and a newest report dated 10:00:00, a check at 10:14:59 is too
    // early and one at 10:15:00 is due. No report at all makes the interval due at once.
    auto atLeast = [&](qint64 seconds) { return !last || last->secsTo(now) >= seconds; };
    bool isDue = false;
    if (const auto m = everyMinutes(s)) isDue = atLeast(*m * 60);
    if (const auto h = everyHours(s)) isDue = atLeast(*h * 3600);

    if (s.dailyAt) {
        if (const auto t = on(now.toLocalTime().date(), *s.dailyAt)) {
            // The time must lie after the previous check and no later than this one: checks at
            // 08:59:30 and 09:00:30 pull a 09:00 mission at the second, and the next finds
            // `lastCheck` already past it.
            bool pull = lastCheck < *t && now >= *t && (!last || *last < *t);
            if (pull && s.everyDays && *s.everyDays >= 2) {
                // Not when the last report came within an hour after the time `everyDays` days before.
                const auto before = on(t->toLocalTime().date().addDays(-*s.everyDays), *s.dailyAt);
                // For every 3 days at 09:00, a check on the 10th gets a bound of 10:00 on the 7th:
                // a report from 09:01 on the 7th allows the pull, one from the 8th blocks it.
                const QDateTime bound = before.value_or(*t).addSecs(3600);
                pull = !last || *last < bound;
            }
            // A daily time that can be placed on today's date decides alone; otherwise the
            // interval result below is used.
            return pull ? Pull::scheduled : Pull::no;
        }
    }
    return isDue ? Pull::scheduled : Pull::no;
}

QList<Agent> Schedules::toCheck(const QList<Agent>& allMissions, bool telegramReports)
{
    if (!Features::allowed(Feature::missions)) return {};
    if (Features::on(Feature::missions) || (Features::on(Feature::telegram) && telegramReports)) return allMissions;
    return {};
}

bool Schedules::recordsUsage()
{
    if (Features::shared().vorlitPreview()) return false;
    const Flavor flavor = Flavor::current();
    if (flavor == Flavor::tromble) return true;
    const FeatureSet& own = flavor == Flavor::ostrilla ? Flavor::ostrillaFeatures() : Flavor::tavlinFeatures();
    return own.contains(Feature::usage) && Features::on(Feature::usage);
}

// --- the check --------------------------------------------------------------------------

void Schedules::start()
{
    m_scheduler.start();
}

void Schedules::recordUsage(const QDateTime& now)
{
    // Set first: a recording that fails still waits its 900 s.
    m_lastRecord = now;
    // The callback may run after the launcher is gone; the QPointer is null then, where a captured
    // reference would dangle.
    QPointer<EngineLauncher> launcher = &m_launcher;
    m_launcher.start(EngineContract::limits(), [launcher](bool ran, const std::optional<QString>&) {
        if (ran && launcher) launcher->vesk(EngineContract::usageToday());
    });
}

void Schedules::runSchedules(const QList<Agent>& missions)
{
    const QDateTime now = Time::now();
    if ((!m_lastRecord.isValid() || m_lastRecord.secsTo(now) >= recordSeconds) && recordsUsage()) recordUsage(now);

    const MissionState state(m_runs);
    for (const Agent& agent : missions) {
        if (!agent.mission || !agent.mission->schedule) continue;
        // A stopped mission, whatever its marker says and even when it cannot be read.
        if (QFileInfo::exists(agent.dir + QStringLiteral("/done"))) continue;
        const Mission::Schedule& schedule = *agent.mission->schedule;
        const Pull pull = due(schedule, state.pulls(agent), now, m_lastCheck);
        if (pull == Pull::no) continue;
        if (pull == Pull::scheduled)
            Log::line(QStringLiteral("schedule: pulling ") + agent.name + QStringLiteral(" (") + schedule.label() + QLatin1Char(')'));
        m_launcher.vesk(EngineContract::pull(agent.name).add(RoleSettings(Defaults::shared()).modelArgs(QStringLiteral("agents"))));
    }
    // Moved only after the loop: set earlier, `lastCheck` would equal `now` in due and no daily
    // time could fall between them.
    m_lastCheck = now;
}
