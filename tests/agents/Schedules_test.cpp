/*
 * Checks when missions are due for a new report, how a schedule is worded, and what one round of
 * the scheduler starts. The first tests call the schedule functions with fixed times and hand-made
 * reports; later ones build a Schedules object over a recorded engine and read back its calls and
 * the log. The clock, the settings and the edition are shared by the process, so tests set them
 * before building or asking anything that reads them. Expected times assume that the local time
 * zone is that of Paris.
 */
#include "agents/AgentStore.h"
#include "agents/RunIndex.h"
#include "agents/Schedules.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "EngineTest.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace EngineTest;
using RunRecord = ::Run;
using Pull = Schedules::Pull;

namespace {

// 9 March 2026 is a Monday; times are Paris time.
QDateTime at(int day, int h, int m, int s = 0)
{
    // Month and year are fixed, so at(10, 8, 0, 30) means Tuesday 10 March 2026 at 08:00:30.
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s), Qt::LocalTime);
}

// The form in which a schedule's JSON holds startAt, endAt and onceAt: seconds since 1970 as a
// floating-point number.
double secs(const QDateTime& t)
{
    return double(t.toSecsSinceEpoch());
}

// Makes a report without any folder. Its start time is carried by the id alone, which is where
// due() has to find a report's age.
RunRecord report(const QDateTime& start, const QString& status = "done")
{
    RunRecord r;
    r.id = Time::runStamp(start);
    r.status = status;
    r.kind = "pull";
    return r;
}

// Goes through Mission::decode(), so the tables below test the JSON keys as well as the rules. If
// decoding fails, the check is marked as failed and an empty schedule is returned, so the
// remaining rows still run.
Mission::Schedule schedule(const QJsonObject& json)
{
    const auto mission = Mission::decode(QJsonObject{{"title", "T"}, {"brief", "B"}, {"schedule", json}});
    EXPECT_TRUE(mission && mission->schedule) << QJsonDocument(json).toJson().toStdString();
    return mission && mission->schedule ? *mission->schedule : Mission::Schedule{};
}

}  // namespace

// googletest finds this by looking in the namespace of the printed type, so it has to stand
// outside the unnamed namespace. Without it a failed comparison would not show the names of the
// values.
void PrintTo(Pull p, std::ostream* os) { *os << (p == Pull::no ? "no" : p == Pull::once ? "once" : "scheduled"); }

TEST(Schedules, TodayAtTimeOfDay)
{
    FakeClock clock(QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::LocalTime));
    const QDateTime halfSeven(QDate(2026, 6, 10), QTime(7, 30), Qt::LocalTime);
    // Parts between colons that are empty or not numbers are passed over: "7:x:30" leaves 7 and
    // 30, and so does ":7::30:".
    for (const char* text : {"7:30", "07:30", "7:x:30", ":7::30:"})
        EXPECT_EQ(Schedules::today(QString::fromLatin1(text)), halfSeven) << text;
    // Exactly two numbers must remain, and they must form a real time: "7" has one, "7:30:15" has
    // three, and 25:00, 7:60 and -1:30 are out of range.
    for (const char* text : {"7", "7:30:15", "", "25:00", "7:60", "-1:30"})
        EXPECT_FALSE(Schedules::today(QString::fromLatin1(text))) << text;
}

TEST(Schedules, TodayAcrossClockChanges)
{
    // Paris: 29 March 2026 skips 02:00–03:00; 25 October 2026 repeats 02:00–03:00.
    {
        FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime));
        // 02:30 does not exist on this day. The answer is the first moment after the gap, 03:00
        // summer time, which is 01:00 UTC, and not 03:30.
        const auto t = Schedules::today(QStringLiteral("02:30"));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC));
    }
    {
        FakeClock clock(QDateTime(QDate(2026, 10, 25), QTime(12, 0), Qt::LocalTime));
        // 02:30 comes twice on this day. The first one is meant, still in summer time two hours
        // ahead of UTC, hence 00:30; the second would be 01:30 UTC.
        const auto t = Schedules::today(QStringLiteral("02:30"));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
    }
}

TEST(Schedules, WhenAMissionIsDue)
{
    // The clock stands at noon on 10 March, while some rows play on the 7th, 8th, 9th or 11th.
    // due() must therefore take the day from the time it is given, or the Monday row on the 9th
    // would not come out as due.
    FakeClock clock(at(10, 12, 0));
    const QList<RunRecord> none;
    struct Case {
        const char* what;
        // A valid daily time decides over an interval, and a positive number of hours over
        // minutes: with 4 hours and 15 minutes set, 20 minutes after a report is too early. Zero,
        // negative or unreadable values count as not set, so the next rule takes over.
        QJsonObject schedule;
        // Newest first. The interval runs from the start of the newest report, so one from 09:00
        // is due again at exactly 09:15. A report still working holds back the next pull, and an
        // id without a date counts as no report, which makes an interval due at once.
        QList<RunRecord> reports;
        // Matters for daily times, which are due only if they came between the last check and now:
        // 08:00 lies between 07:59:30 and 08:00:30. If the last check was at 08:30, the time has
        // passed and is not made up for.
        QDateTime lastCheck;
        QDateTime now;
        // A one-time pull differs from a daily one: it stays due after its time until a report
        // follows it, and the start and end dates do not hold it back. A report at 07:00:05
        // settles one set for 07:00.
        Pull pull;
    } cases[] = {
        {"15 min, 14 min old", {{"everyMinutes", 15}}, {report(at(10, 9, 0))}, at(10, 9, 13), at(10, 9, 14), Pull::no},
        {"15 min, 15 min old", {{"everyMinutes", 15}}, {report(at(10, 9, 0))}, at(10, 9, 14), at(10, 9, 15), Pull::scheduled},
        {"15 min, no report", {{"everyMinutes", 15}}, none, at(10, 9, 0), at(10, 9, 1), Pull::scheduled},
        {"report id without a date", {{"everyMinutes", 15}}, {[] { RunRecord r = report(at(10, 9, 0)); r.id = "latest"; return r; }()}, at(10, 9, 0), at(10, 9, 1), Pull::scheduled},
        {"0 min is no interval", {{"everyMinutes", 0}}, none, at(10, 9, 0), at(10, 9, 1), Pull::no},
        {"negative min is no interval", {{"everyMinutes", -5}}, none, at(10, 9, 0), at(10, 9, 1), Pull::no},
        {"hours decide over minutes", {{"everyHours", 4}, {"everyMinutes", 15}}, {report(at(10, 8, 0))}, at(10, 8, 19), at(10, 8, 20), Pull::no},
        {"4 hours passed", {{"everyHours", 4}, {"everyMinutes", 15}}, {report(at(10, 8, 0))}, at(10, 11, 59), at(10, 12, 0), Pull::scheduled},
        {"0 hours is no interval", {{"everyHours", 0}, {"everyMinutes", 15}}, {report(at(10, 8, 0))}, at(10, 8, 19), at(10, 8, 20), Pull::scheduled},
        {"a working report", {{"everyMinutes", 15}}, {report(at(10, 8, 0), "working"), report(at(10, 7, 0))}, at(10, 8, 59), at(10, 9, 0), Pull::no},
        {"daily, time came since the last check", {{"dailyAt", "08:00"}}, none, at(10, 7, 59, 30), at(10, 8, 0, 30), Pull::scheduled},
        {"daily, before the time", {{"dailyAt", "08:00"}}, none, at(10, 7, 58, 30), at(10, 7, 59, 30), Pull::no},
        {"daily, started after the time", {{"dailyAt", "08:00"}}, none, at(10, 8, 30), at(10, 8, 31), Pull::no},
        {"daily, reported since the time", {{"dailyAt", "08:00"}}, {report(at(10, 8, 0, 10))}, at(10, 7, 59, 30), at(10, 8, 0, 30), Pull::no},
        {"daily ignores the interval", {{"dailyAt", "08:00"}, {"everyMinutes", 1}}, {report(at(9, 8, 0))}, at(10, 8, 59), at(10, 9, 0), Pull::no},
        {"every 2 days, the next day", {{"dailyAt", "08:00"}, {"everyDays", 2}}, {report(at(9, 8, 0, 30))}, at(10, 7, 59, 30), at(10, 8, 0, 30), Pull::no},
        {"every 2 days, two days on", {{"dailyAt", "08:00"}, {"everyDays", 2}}, {report(at(9, 8, 0, 30))}, at(11, 7, 59, 30), at(11, 8, 0, 30), Pull::scheduled},
        {"every 1 day is every day", {{"dailyAt", "08:00"}, {"everyDays", 1}}, {report(at(9, 8, 0, 30))}, at(10, 7, 59, 30), at(10, 8, 0, 30), Pull::scheduled},
        {"weekdays, Saturday", {{"dailyAt", "08:00"}, {"weekdays", QJsonArray{2, 3, 4, 5, 6}}}, none, at(7, 7, 59, 30), at(7, 8, 0, 30), Pull::no},
        {"weekdays, Sunday", {{"dailyAt", "08:00"}, {"weekdays", QJsonArray{2, 3, 4, 5, 6}}}, none, at(8, 7, 59, 30), at(8, 8, 0, 30), Pull::no},
        {"weekdays, Monday", {{"dailyAt", "08:00"}, {"weekdays", QJsonArray{2, 3, 4, 5, 6}}}, none, at(9, 7, 59, 30), at(9, 8, 0, 30), Pull::scheduled},
        {"a daily time that is no time: minutes decide", {{"dailyAt", "8"}, {"everyMinutes", 15}}, none, at(10, 8, 0), at(10, 8, 1), Pull::scheduled},
        {"a daily time that is no time alone", {{"dailyAt", "8"}}, none, at(10, 8, 0), at(10, 8, 1), Pull::no},
        {"only weekdays", {{"weekdays", QJsonArray{1, 2, 3, 4, 5, 6, 7}}}, none, at(10, 8, 0), at(10, 8, 1), Pull::no},
        {"not started yet", {{"everyMinutes", 15}, {"startAt", secs(at(11, 0, 0))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::no},
        {"ended", {{"everyMinutes", 15}, {"endAt", secs(at(9, 0, 0))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::no},
        {"within the window", {{"everyMinutes", 15}, {"startAt", secs(at(9, 0, 0))}, {"endAt", secs(at(11, 0, 0))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::scheduled},
        {"once, passed", {{"onceAt", secs(at(10, 7, 0))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::once},
        {"once, at the instant", {{"onceAt", secs(at(10, 8, 1))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::once},
        {"once, outside the window still", {{"onceAt", secs(at(10, 7, 0))}, {"startAt", secs(at(11, 0, 0))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::once},
        {"once, already reported", {{"onceAt", secs(at(10, 7, 0))}}, {report(at(10, 7, 0, 5))}, at(10, 8, 0), at(10, 8, 1), Pull::no},
        {"once, not yet", {{"onceAt", secs(at(10, 9, 0))}}, none, at(10, 8, 0), at(10, 8, 1), Pull::no},
    };
    // due() takes now before lastCheck, the reverse of the order in the rows. Both are of the same
    // type, so swapping them would compile without a warning.
    for (const auto& c : cases)
        EXPECT_EQ(Schedules::due(schedule(c.schedule), c.reports, c.now, c.lastCheck), c.pull) << c.what;
}

// Both ends of the window belong to it: 08:00:00 on the last day is allowed, and one second later
// is not.
TEST(Schedules, TheWindowAndTheWeekdays)
{
    const Mission::Schedule window = schedule({{"startAt", secs(at(9, 8, 0))}, {"endAt", secs(at(10, 8, 0))}});
    EXPECT_FALSE(window.allows(at(9, 7, 59, 59)));
    EXPECT_TRUE(window.allows(at(9, 8, 0)));
    EXPECT_TRUE(window.allows(at(10, 8, 0)));
    EXPECT_FALSE(window.allows(at(10, 8, 0, 1)));
    // Stored weekdays count from 1 = Sunday.
    const Mission::Schedule sundays = schedule({{"weekdays", QJsonArray{1}}});
    EXPECT_TRUE(sundays.allows(at(8, 12, 0)));
    EXPECT_FALSE(sundays.allows(at(9, 12, 0)));
    // An empty list of weekdays allows no day, whereas a schedule without the list, on the next
    // line, has no such limit.
    EXPECT_FALSE(schedule({{"weekdays", QJsonArray{}}}).allows(at(9, 12, 0)));
    EXPECT_TRUE(schedule({}).allows(at(9, 12, 0)));
}

TEST(Schedules, LabelsInBothClockStyles)
{
    // The date decides whether a start is mentioned: 11 March is still to come and gives "from Mar
    // 11", while 1 March has passed and is left out. With another date the expected texts would
    // change.
    FakeClock clock(at(10, 12, 0));  // Tuesday 10 March
    // A one-time schedule shows neither window date, and one without any rule reads "Off" even if
    // it has a start date. The weekday list may be in any order: 6, 2, 4, 3, 5 is still Monday to
    // Friday. Number 5 is Thursday, and 8 wraps round to Sunday.
    struct Case {
        QJsonObject schedule;
        // The 24-hour text pads the hour, so "7:05" is shown as 07:05; the 12-hour text does not,
        // and shows midnight as 12:00 AM.
        const char* h24;
        const char* h12;
    } cases[] = {
        {{{"onceAt", secs(at(12, 14, 5))}, {"endAt", secs(at(31, 0, 0))}}, "Once, Mar 12 14:05", "Once, Mar 12 2:05 PM"},
        {{{"everyMinutes", 1}}, "Every minute", "Every minute"},
        {{{"everyMinutes", 15}, {"everyHours", 2}}, "Every 15 minutes", "Every 15 minutes"},
        {{{"everyHours", 1}}, "Every hour", "Every hour"},
        {{{"everyMinutes", 0}, {"everyHours", 4}}, "Every 4 hours", "Every 4 hours"},
        {{}, "Off", "Off"},
        {{{"weekdays", QJsonArray{2, 3}}, {"startAt", secs(at(11, 0, 0))}}, "Off", "Off"},
        {{{"everyMinutes", 0}}, "Off", "Off"},
        {{{"dailyAt", "08:00"}, {"everyDays", 2}, {"weekdays", QJsonArray{2, 3, 4, 5, 6}}}, "Every 2 days at 08:00", "Every 2 days at 8:00 AM"},
        {{{"dailyAt", "18:30"}, {"weekdays", QJsonArray{6, 2, 4, 3, 5}}}, "Weekdays at 18:30", "Weekdays at 6:30 PM"},
        {{{"dailyAt", "18:30"}, {"weekdays", QJsonArray{5}}}, "Every Thursday at 18:30", "Every Thursday at 6:30 PM"},
        {{{"dailyAt", "7:05"}, {"weekdays", QJsonArray{8}}}, "Every Sunday at 07:05", "Every Sunday at 7:05 AM"},
        {{{"dailyAt", "00:00"}, {"weekdays", QJsonArray{2, 3}}}, "Every day at 00:00", "Every day at 12:00 AM"},
        {{{"dailyAt", "12:00"}, {"everyDays", 1}}, "Every day at 12:00", "Every day at 12:00 PM"},
        {{{"dailyAt", "12:00"}, {"weekdays", QJsonArray{}}}, "Every day at 12:00", "Every day at 12:00 PM"},
        {{{"everyMinutes", 15}, {"startAt", secs(at(11, 0, 0))}}, "Every 15 minutes, from Mar 11", "Every 15 minutes, from Mar 11"},
        {{{"dailyAt", "08:00"}, {"startAt", secs(at(1, 0, 0))}, {"endAt", secs(at(31, 0, 0))}}, "Every day at 08:00, until Mar 31", "Every day at 8:00 AM, until Mar 31"},
        {{{"everyHours", 6}, {"startAt", secs(at(11, 0, 0))}, {"endAt", secs(QDateTime(QDate(2026, 4, 2), QTime(9, 0), Qt::LocalTime))}}, "Every 6 hours, from Mar 11, until Apr 2", "Every 6 hours, from Mar 11, until Apr 2"},
    };
    for (const auto& c : cases) {
        // The clock style is a shared setting that label() follows when it is called, so it has to
        // be set before each of the two calls.
        Defaults::shared().setText("clock.style", "24");
        EXPECT_EQ(schedule(c.schedule).label(), c.h24);
        Defaults::shared().setText("clock.style", "12");
        EXPECT_EQ(schedule(c.schedule).label(), c.h12);
    }
    // The day is taken in local time, so one minute before midnight still belongs to 5 March.
    EXPECT_EQ(Mission::Schedule::day(secs(at(5, 23, 59))), "Mar 5");
}

// Plays one round of the scheduler over six missions and a plain agent. Missions a, b and c are
// due, by interval, daily time and one-time pull; d is stopped by its done file, e is held back by
// a working run, and f has no schedule.
TEST(Schedules, TheCheckPullsWhatIsDueAndRecordsUsage)
{
    // Has to come before the Schedules object is built, because that takes this moment as its last
    // check. Mission b is due only because 08:00 falls between it and the round at 08:00:30.
    FakeClock clock(at(10, 7, 59, 30));
    Defaults::shared().setText("model.agents", "opus");
    Defaults::shared().setText("clock.style", "24");
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-a", {{"title", "A"}, {"schedule", QJsonObject{{"everyMinutes", 15}}}});
    // The report is 20 minutes and 30 seconds old when the round runs, more than the 15 minutes
    // asked for.
    data.run("mission-a", Time::runStamp(at(10, 7, 40))).report("pull");
    data.mission("mission-b", {{"title", "B"}, {"schedule", QJsonObject{{"dailyAt", "08:00"}}}});
    data.mission("mission-c", {{"title", "C"}, {"schedule", QJsonObject{{"onceAt", secs(at(10, 7, 0))}}}});
    data.mission("mission-d", {{"title", "D"}, {"schedule", QJsonObject{{"everyMinutes", 15}}}});
    data.agentFile("mission-d", "done", "\xff\xfe");  // unreadable, still a stop
    data.mission("mission-e", {{"title", "E"}, {"schedule", QJsonObject{{"everyMinutes", 15}}}});
    data.run("mission-e", Time::runStamp(at(10, 7, 0))).kind("pull");  // no status yet: working
    data.mission("mission-f", {{"title", "F"}});
    data.agent("chat");

    EngineRoot root;
    EngineLauncher launcher(root.path(), {});
    RunIndex reader;
    RunTable runs;
    QList<Agent> missions;
    // The agent "chat" is in the list too and must not be pulled, so the round has to cope with
    // agents that have no schedule.
    for (const char* name : {"chat", "mission-a", "mission-b", "mission-c", "mission-d", "mission-e", "mission-f"}) {
        runs.insert(name, reader.load(data.runsDir(name)));
        missions << data.record(name);
    }
    Schedules schedules(launcher, runs);
    EXPECT_EQ(schedules.lastCheck(), at(10, 7, 59, 30));
    // No usage has been recorded yet, and an invalid time says so. That lets the first round
    // record it without waiting.
    EXPECT_FALSE(schedules.lastRecord().isValid());

    // The spy is set up before the round starts, so that no ended signal is missed and the count
    // of 5 below can be reached.
    QSignalSpy ended(&launcher, &EngineLauncher::ended);
    clock.set(at(10, 8, 0, 30));
    schedules.runSchedules(missions);
    EXPECT_EQ(schedules.lastCheck(), at(10, 8, 0, 30));
    EXPECT_EQ(schedules.lastRecord(), at(10, 8, 0, 30));
    // Three pulls, "limits", then "usage" "today" once "limits" has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 5; }, 60000));
    // The pulls are compared as a set because their order is not part of the check. The usage
    // calls are kept as a list, since "limits" has to come before "usage".
    QSet<QStringList> pulls;
    QList<QStringList> usage;
    for (const QStringList& args : root.callArgs()) {
        if (args.first() == "pull") pulls << args;
        else usage << args;
    }
    EXPECT_EQ(pulls, (QSet<QStringList>{{"pull", "mission-a", "--model", "opus"},
                                        {"pull", "mission-b", "--model", "opus"},
                                        {"pull", "mission-c", "--model", "opus"}}));
    EXPECT_EQ(usage, (QList<QStringList>{{"limits"}, {"usage", "today"}}));
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains(" schedule: pulling mission-a (Every 15 minutes)\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" schedule: pulling mission-b (Every day at 08:00)\n"));
    EXPECT_FALSE(log.contains("pulling mission-c"));  // a one-time pull is not logged
    EXPECT_EQ(log.count("schedule: pulling"), 2);

    // Usage is recorded again only 900 s after the last time.
    clock.set(at(10, 8, 15, 29));
    // At 08:15:29 it is 899 seconds since 08:00:30, one too few. The empty mission list shows that
    // recording usage does not depend on there being missions.
    schedules.runSchedules({});
    EXPECT_EQ(schedules.lastRecord(), at(10, 8, 0, 30));
    clock.set(at(10, 8, 15, 30));
    schedules.runSchedules({});
    EXPECT_EQ(schedules.lastRecord(), at(10, 8, 15, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 7; }, 60000));
    // The first five calls belong to the round above. Exactly two follow, so the round at 899
    // seconds started nothing.
    EXPECT_EQ(root.callArgs().mid(5), (QList<QStringList>{{"limits"}, {"usage", "today"}}));
}

// "usage" is started only after "limits" has run. With no engine at the given path the first start
// fails, and the chain has to end there.
TEST(Schedules, UsageIsNotAskedWhenLimitsCannotStart)
{
    FakeClock clock(at(10, 8, 0));
    EngineLauncher nowhere(TestHome::path() + "/no-engine", {});
    RunTable runs;
    Schedules schedules(nowhere, runs);
    schedules.runSchedules({});
    // Gives events that are still waiting a chance to run, so that a second start, if there were
    // one, would show in the log.
    QCoreApplication::processEvents();
    // The time is noted although the start failed, so the next attempt waits for the usual pause
    // instead of being made at each round.
    EXPECT_EQ(schedules.lastRecord(), at(10, 8, 0));
    // A second attempt would fail in the same way and add another line, so a count of one proves
    // that "usage" was not tried.
    EXPECT_EQ(TestHome::readLog().count(" vesk failed to start: "), 1);
}

TEST(Schedules, WhichEditionsRecordUsage)
{
    EXPECT_TRUE(Schedules::recordsUsage());  // tromble
    Features::shared().setVorlitPreview(true);
    EXPECT_FALSE(Schedules::recordsUsage());
    // The preview setting is shared, so it is turned off again before the rows below look at the
    // editions.
    Features::shared().setVorlitPreview(false);
    // In these rows ostrilla does not record usage even with the feature on, while tavlin follows
    // the feature setting.
    for (const auto& [flavor, on, records] : {std::tuple{"ostrilla", true, false}, std::tuple{"tavlin", true, true},
                                              std::tuple{"tavlin", false, false}}) {
        // Each row starts from reset state and names its edition before Flavor::current() is asked
        // and the feature is stored, so that nothing from the previous row decides the answer.
        TestHome::resetProcessState();
        qputenv("VESK_FLAVOR", flavor);
        Flavor::current();
        Defaults::shared().setBool(Feature(Feature::usage).key(), on);
        EXPECT_EQ(Schedules::recordsUsage(), records) << flavor << " " << on;
    }
}

// With the missions feature on, the list comes back whole. With it off, missions are still checked
// if the telegram feature is on and the second argument is true; either one alone is not enough.
TEST(Schedules, WhichMissionsAreChecked)
{
    DataFolder data;
    data.mission("mission-a", {{"title", "A"}});
    const QList<Agent> all{data.record("mission-a")};
    Features::set(Feature::missions, true);
    EXPECT_EQ(Schedules::toCheck(all, false), all);
    Features::set(Feature::missions, false);
    Features::set(Feature::telegram, true);
    EXPECT_EQ(Schedules::toCheck(all, false), QList<Agent>());
    EXPECT_EQ(Schedules::toCheck(all, true), all);  // the bridge sends reports
    Features::set(Feature::telegram, false);
    EXPECT_EQ(Schedules::toCheck(all, true), QList<Agent>());
    // Where missions are not allowed at all, nothing is checked.
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tavlin");
    Flavor::current();
    // Both features are turned on and the second argument is true, so the empty answer can only
    // come from the edition.
    Features::set(Feature::missions, true);
    Features::set(Feature::telegram, true);
    EXPECT_EQ(Schedules::toCheck(all, true), QList<Agent>());
}

// Looks at the timer's settings instead of waiting a minute: it must be running, repeating, and
// set to 60000 ms.
TEST(Schedules, TheStoreChecksEveryMinute)
{
    FakeClock clock(at(10, 9, 0));
    AgentStore store(TestHome::dataFolder(), TestHome::path() + "/no-engine");
    // The last check starts at the moment the store is built, so daily times from before that are
    // not caught up on.
    EXPECT_EQ(store.schedules().lastCheck(), at(10, 9, 0));
    EXPECT_FALSE(store.schedules().lastRecord().isValid());
    EXPECT_FALSE(store.meetings().lastMeeting().isValid());
    EXPECT_TRUE(store.schedules().scheduler().isActive());
    EXPECT_FALSE(store.schedules().scheduler().isSingleShot());
    EXPECT_EQ(store.schedules().scheduler().interval(), 60000);
}
