// When a mission runs next, on the fake clock: the schedule's rules one by one,
// then the clock changes of a zone that has them.
#include "agents/AgentStore.h"
#include "fleet/FleetModel.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <ctime>

namespace {

// Checks FleetModel::nextRun by table: a case gives a schedule, the past pulls, a current time and
// sometimes a done marker, and names the expected moment or none. The helper nextRun turns a case
// into a mission in a fresh data folder, loads that mission's runs into a store by hand and asks
// the model. Moments are built in local time, so the zone set for the process matters; the second
// test moves it to Berlin for its own cases and then to Paris.
QDateTime at(int day, int hour, int minute = 0, int second = 0, int month = 3)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::LocalTime);
}
// A schedule holds onceAt, startAt and endAt as seconds since the epoch; they are doubles here
// because that is how JSON keeps numbers.
double secs(const QDateTime& t) { return double(t.toSecsSinceEpoch()); }
// A run is named by its local start time to the second: 8:00:05 on 10 March gives 20260310-080005.
QString runId(const QDateTime& t) { return t.toString("yyyyMMdd-HHmmss"); }

// The mission "mission-x" with this schedule and these report runs, asked at `now`.
std::optional<QDateTime> nextRun(const QJsonObject& schedule, const QList<QDateTime>& pulls, const QDateTime& now,
                                 bool done = false)
{
    FakeClock clock(now);
    DataFolder data;
    QJsonObject mission{{"title", "X"}, {"brief", "Watch"}};
    // An empty object leaves the "schedule" key out altogether, which is what the "no schedule"
    // case asks for.
    if (!schedule.isEmpty()) mission.insert("schedule", schedule);
    data.mission("mission-x", mission);
    for (const QDateTime& t : pulls) data.run("mission-x", runId(t)).report("pull");
    if (done) data.agentFile("mission-x", "done", "paused\n");
    // The engine path names a folder that nothing here creates: working out the next run needs no
    // engine.
    AgentStore store(data.path(), TestHome::path() + "/no-engine");
    // The runs are loaded and handed over directly instead of through a store refresh, so the
    // helper has nothing to wait for. This must come before the question, since the pulls reach
    // the model through the store.
    RunTable table;
    table.insert("mission-x", store.runIndex().load(data.runsDir("mission-x")));
    store.setRuns(table);
    return FleetModel::nextRun(data.record("mission-x"), store);
}

// Weekday numbers count from Sunday as 1. The case with 2 to 6, asked on Saturday the 14th,
// expects Monday the 16th, so those five are Monday to Friday.
QJsonArray days(std::initializer_list<int> list)
{
    QJsonArray a;
    for (int d : list) a.append(d);
    return a;
}

}  // namespace

// Wednesday 11 March 2026, 10:00, in Paris (no clock change that month before the 29th).
TEST(NextRun, EveryRuleOfTheSchedule)
{
    const QDateTime wed = at(11, 10);
    struct Case {
        const char* what;
        QJsonObject schedule;
        QList<QDateTime> pulls;
        std::optional<QDateTime> expected;
        // The defaults let a case stop after `expected` and be asked on Wednesday at 10:00. The
        // initialisers go by position, so a case that sets `done` has to spell out `now` as well.
        QDateTime now = at(11, 10);
        bool done = false;
    };
    const std::optional<QDateTime> none;
    // A missed daily slot is answered with the slot itself, even though it is past: 08:00 when
    // asked at 10:00. An overdue interval is answered with the current time: a pull at 06:00 plus
    // four hours is 10:00, but asked at 12:00 the answer is 12:00. In the three-day case the pull
    // came at 09:00:10 on the 9th, so the slot at 09:00 on the 12th is ten seconds short of three
    // days and still counts.
    const QList<Case> cases{
        {"daily, pulled yesterday after its slot: today's passed slot is due", {{"dailyAt", "08:00"}}, {at(10, 8, 0, 5)}, at(11, 8)},
        {"daily, pulled since today's slot: tomorrow", {{"dailyAt", "08:00"}}, {at(11, 8, 0, 5)}, at(12, 8)},
        {"daily, never pulled: today's slot is due", {{"dailyAt", "08:00"}}, {}, at(11, 8)},
        {"weekdays on a Saturday: Monday, nothing due", {{"dailyAt", "08:00"}, {"weekdays", days({2, 3, 4, 5, 6})}}, {}, at(16, 8), at(14, 10)},
        {"every three days: Thursday within the hour's allowance", {{"dailyAt", "09:00"}, {"everyDays", 3}}, {at(9, 9, 0, 10)}, at(12, 9)},
        {"every day counts as daily", {{"dailyAt", "09:00"}, {"everyDays", 1}}, {at(9, 9, 0, 10)}, at(11, 9)},
        {"every four hours after a pull at 10:00", {{"everyHours", 4}}, {at(11, 10)}, at(11, 14), at(11, 12)},
        {"every four hours after a pull at 06:00: now", {{"everyHours", 4}}, {at(11, 6)}, at(11, 12), at(11, 12)},
        {"every four hours, never pulled: now", {{"everyHours", 4}}, {}, at(11, 12), at(11, 12)},
        {"the hour rule replaces the minute rule", {{"everyMinutes", 15}, {"everyHours", 1}}, {at(11, 9, 30)}, at(11, 10, 30)},
        {"minutes alone", {{"everyMinutes", 15}}, {at(11, 9, 50)}, at(11, 10, 5)},
        {"a daily slot wins over the interval", {{"everyHours", 2}, {"dailyAt", "08:00"}}, {at(11, 8, 0, 5)}, at(12, 8)},
        {"no weekday: the interval", {{"everyHours", 2}, {"dailyAt", "08:00"}, {"weekdays", QJsonArray()}}, {at(11, 8, 0, 5)}, at(11, 10, 0, 5)},
        {"no weekday and no interval: none", {{"dailyAt", "08:00"}, {"weekdays", QJsonArray()}}, {}, none},
        {"8:30 reads 08:30", {{"dailyAt", "8:30"}}, {}, at(11, 8, 30)},
        {"8:x:30 reads 08:30", {{"dailyAt", "8:x:30"}}, {}, at(11, 8, 30)},
        {"three numbers: none, interval or not", {{"dailyAt", "08:30:00"}, {"everyHours", 1}}, {}, none},
        {"one number: none", {{"dailyAt", "8"}, {"everyHours", 1}}, {}, none},
        {"830: none", {{"dailyAt", "830"}, {"everyHours", 1}}, {}, none},
        {"8:30pm: none", {{"dailyAt", "8:30pm"}, {"everyHours", 1}}, {}, none},
        {"25:00 has no slot on any day", {{"dailyAt", "25:00"}}, {}, none},
        {"25:00 leaves the interval", {{"dailyAt", "25:00"}, {"everyHours", 2}}, {}, wed},
        {"once, in the past, never pulled: due", {{"onceAt", secs(at(1, 12))}}, {}, at(1, 12)},
        {"once, pulled: none", {{"onceAt", secs(at(1, 12))}}, {at(1, 12)}, none},
        {"once ignores its end", {{"onceAt", secs(at(20, 12))}, {"endAt", secs(at(19, 12))}}, {}, at(20, 12)},
        {"a later start makes a future slot before it count", {{"startAt", secs(at(16, 12))}, {"dailyAt", "08:00"}}, {}, at(16, 8)},
        {"a start bars today's due slot", {{"startAt", secs(at(11, 9))}, {"dailyAt", "08:00"}}, {}, at(12, 8)},
        {"after the end: none", {{"everyHours", 1}, {"endAt", secs(at(11, 10, 15))}}, {at(11, 9, 30)}, none},
        {"exactly at the end: kept", {{"everyHours", 1}, {"endAt", secs(at(11, 10, 30))}}, {at(11, 9, 30)}, at(11, 10, 30)},
        {"a done marker: none", {{"dailyAt", "08:00"}}, {}, none, wed, true},
        {"start alone: none", {{"startAt", secs(at(12, 9))}}, {}, none},
        {"end alone: none", {{"endAt", secs(at(12, 9))}}, {}, none},
        {"weekdays alone: none", {{"weekdays", days({2})}}, {}, none},
        {"no schedule: none", {}, {}, none},
    };
    // EXPECT lets the remaining cases run after a failure, and the text says which one failed.
    for (const Case& c : cases) EXPECT_EQ(nextRun(c.schedule, c.pulls, c.now, c.done), c.expected) << c.what;
}

// In Berlin, a slot in the spring gap falls at the end of the gap, and a slot
// in the autumn's repeated hour at its first occurrence.
TEST(NextRun, ClockChangeDays)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // The expected moment is in UTC because the local time is ambiguous here: 02:30 does not exist
    // on 29 March and comes twice on 25 October.
    struct Case {
        QDateTime now;
        QDateTime expectedUtc;
    };
    // In March clocks jump from 02:00 to 03:00, and 03:00 at UTC+2 is 01:00 UTC. In October the
    // first 02:30 is still at UTC+2, so 00:30 UTC; the second would be 01:30 UTC.
    const QList<Case> cases{
        {at(28, 10), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC)},              // 03:00 summer time
        {at(24, 10, 0, 0, 10), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC)},  // 02:30 summer time
    };
    for (const Case& c : cases) {
        // The pull six hours before 10:00 is at 04:00, after that day's 02:30 slot, so the answer
        // has to be the slot of the next day, when the clocks change.
        const auto next = nextRun({{"dailyAt", "02:30"}}, {c.now.addSecs(-6 * 3600)}, c.now);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->toUTC(), c.expectedUtc);
    }
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
}
