// The repeat menu of a mission draft, the schedule built from it and the
// reading of a saved schedule back into the draft.
#include "missions/MissionDraft.h"

#include "agents/Mission.h"
#include "agents/Schedules.h"
#include "base/Time.h"

#include <QLocale>
#include <algorithm>

namespace {

Mission::Schedule minutes(qint64 n)
{
    Mission::Schedule s;
    s.everyMinutes = n;
    return s;
}

Mission::Schedule hours(qint64 n)
{
    Mission::Schedule s;
    s.everyHours = n;
    return s;
}

// Without weekdays the field stays unset rather than an empty list; readSchedule() takes unset to
// mean every day.
Mission::Schedule daily(const QList<qint64>& weekdays = {})
{
    Mission::Schedule s;
    s.dailyAt = QStringLiteral("08:00");
    if (!weekdays.isEmpty()) s.weekdays = weekdays;
    return s;
}

// Schedules store moments as seconds since the epoch, with milliseconds in the fraction.
double seconds(const QDateTime& moment)
{
    return moment.toMSecsSinceEpoch() / 1000.0;
}

QDateTime moment(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}

// The index of the "Custom…" row in schedules(); it must move with that row.
constexpr int customRow = 8;

}  // namespace

// A row's position is its meaning: `schedule` holds the index, and builtSchedule(), readSchedule()
// and the templates use the numbers directly. Insert a row and all of them shift. The custom row's
// two hours only make it count as repeating; builtSchedule() takes the real values from customN
// and customUnit.
const QList<MissionDraft::Repeat>& MissionDraft::schedules()
{
    static const QList<Repeat> table{
        {QStringLiteral("Never"), std::nullopt},
        {QStringLiteral("Every 15 minutes"), minutes(15)},
        {QStringLiteral("Every 30 minutes"), minutes(30)},
        {QStringLiteral("Every hour"), hours(1)},
        {QStringLiteral("Every 4 hours"), hours(4)},
        {QStringLiteral("Every day"), daily()},
        {QStringLiteral("Every weekday"), daily({2, 3, 4, 5, 6})},
        {QStringLiteral("Every week"), daily({2})},
        {QStringLiteral("Custom\u2026"), hours(2)},
    };
    return table;
}

QString MissionDraft::hhmm(const QDateTime& time)
{
    if (!time.isValid()) return QStringLiteral("08:00");
    const QTime t = time.toLocalTime().time();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

// Nothing means no timed run: a task that starts now, or the "Never" row. A task ignores the
// repeat menu and the end date.
std::optional<Mission::Schedule> MissionDraft::builtSchedule() const
{
    if (kind == QLatin1String("task")) {
        if (startNow) return std::nullopt;
        Mission::Schedule once;
        once.onceAt = seconds(startAt);
        return once;
    }
    // An index outside the menu is pulled to its ends: -1 becomes "Never", 12 becomes custom.
    const int row = std::clamp(schedule, 0, customRow);
    const std::optional<Mission::Schedule> listed = schedules().at(row).schedule;
    if (!listed) return std::nullopt;

    Mission::Schedule s;
    if (row == customRow) {
        if (customUnit == QLatin1String("minutes")) {
            // Five minutes is the floor, so 3 is stored as 5.
            s.everyMinutes = std::max(customN, 5);
        } else if (customUnit == QLatin1String("days")) {
            s.dailyAt = hhmm(time);
            // One day is left out, since a daily time alone already means every day; it reads back
            // as "Every day", not as custom.
            if (customN >= 2) s.everyDays = customN;
        } else {
            s.everyHours = std::max(customN, 1);
        }
    } else {
        s = *listed;
        // The 08:00 in the table only marks the row as daily; the draft's own time replaces it.
        // The minute and hour rows have no time to replace.
        if (s.dailyAt) s.dailyAt = hhmm(time);
        if (row == 7) s.weekdays = QList<qint64>{weekday};
    }
    if (!startNow) s.startAt = seconds(startAt);
    if (ends) s.endAt = seconds(endAt);
    return s;
}

void MissionDraft::readSchedule(const std::optional<Mission::Schedule>& saved)
{
    if (!saved) {
        schedule = 0;
        return;
    }
    const Mission::Schedule& s = *saved;
    // No return here: a one-time schedule without a repeat passes the tests below and ends on row
    // 0.
    if (s.onceAt) {
        startNow = false;
        startAt = moment(*s.onceAt);
    }

    // An unset optional equals no number, so each test also checks that the field is there.
    if (s.everyMinutes == 15)
        schedule = 1;
    else if (s.everyMinutes == 30)
        schedule = 2;
    else if (s.everyHours == 1)
        schedule = 3;
    else if (s.everyHours == 4)
        schedule = 4;
    else if (!s.dailyAt)
        schedule = 0;
    else if (!s.weekdays)
        schedule = 5;
    else {
        QList<qint64> days = *s.weekdays;
        // The saved days may come in any order, while the comparison below needs them ascending.
        std::sort(days.begin(), days.end());
        if (days == QList<qint64>{2, 3, 4, 5, 6})
            schedule = 6;
        else if (days.size() == 1)
            schedule = 7;
        else
            schedule = 5;
    }

    const auto custom = [this](qint64 n, const char* unit) {
        schedule = customRow;
        customN = int(std::clamp<qint64>(n, INT_MIN, INT_MAX));
        customUnit = QLatin1String(unit);
    };
    // These run after the menu match and overrule it: 45 minutes matched no row and becomes custom
    // 45, and a daily time with everyDays 3 was first taken for row 5.
    if (s.everyMinutes && *s.everyMinutes != 15 && *s.everyMinutes != 30) custom(*s.everyMinutes, "minutes");
    if (s.everyHours && *s.everyHours != 1 && *s.everyHours != 4) custom(*s.everyHours, "hours");
    if (s.everyDays && *s.everyDays >= 2) custom(*s.everyDays, "days");

    if (s.dailyAt)
        if (const auto at = Schedules::today(*s.dailyAt)) time = *at;
    if (s.weekdays && s.weekdays->size() == 1) weekday = int(std::clamp<qint64>(s.weekdays->first(), INT_MIN, INT_MAX));

    const QDateTime now = Time::now();
    // A start that has passed is not taken over, so startNow and startAt keep the values they had.
    if (s.startAt && moment(*s.startAt) > now) {
        startNow = false;
        startAt = moment(*s.startAt);
    }
    if (s.endAt) {
        ends = true;
        endAt = moment(*s.endAt);
    }
}

QString MissionDraft::unitWord(const QString& unit, int n)
{
    QString word = unit;
    if (n == 1 && word.endsWith(QLatin1Char('s'))) word.chop(1);
    return word;
}

QString MissionDraft::customHelp(const QString& unit)
{
    return unit == QLatin1String("minutes") ? QStringLiteral("No more often than every 5 minutes") : QString();
}

QString MissionDraft::weekdayName(int weekday)
{
    // Stored days run from 1 to 7, with 2 to 6 as the working week; Qt counts from Monday as 1,
    // hence the conversion.
    if (weekday < 1 || weekday > 7) return {};
    return QLocale().dayName(Time::qtWeekdayFromStored(weekday), QLocale::LongFormat);
}
