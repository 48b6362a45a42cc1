/*
 * Checks what is worked out from an agent's stop marker and its runs: whether it is away and until
 * when, why it is paused, and what its reports were worth. Marker tests write the done file and
 * ask again, and the answer follows the file. Run tests write run folders, load them into a
 * RunTable and give that to a store with setRuns or to a MissionState directly. Runs changed on
 * disk count only once the table is loaded and set again.
 */
#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "agents/RunIndex.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <gtest/gtest.h>

// Inside a test body `Run` names the test's own member function.
using RunRecord = ::Run;

// GoogleTest finds PrintTo through the namespace of the argument's type, so this has to stand
// outside the unnamed namespace below.
void PrintTo(const MissionState::Worth& w, std::ostream* os)
{
    *os << "Worth{reports " << w.reports << ", read " << w.read << ", useful " << w.useful << ", not " << w.notUseful
        << ", cost " << w.cost << ", tokens " << w.tokens << "}";
}

void PrintTo(const MissionState::Away& a, std::ostream* os)
{
    *os << "Away{" << (a.until ? a.until->toString(Qt::ISODate).toStdString() : std::string("no end")) << "}";
}

namespace {

const QString onVacation = QString::fromUtf8("\xF0\x9F\x8F\x96\xEF\xB8\x8F On vacation");

// The table holds just the agents named. One that is left out has no runs in the store, as
// mission-orbit and mission-fresh in the PausedReason test.
RunTable runsOf(AgentStore& store, const DataFolder& data, const QStringList& agents)
{
    RunTable table;
    for (const QString& name : agents) table.insert(name, store.runIndex().load(data.runsDir(name)));
    return table;
}

// Keeps the order of the runs, so comparing the result checks the sorting as well.
QStringList stateIds(const QList<RunRecord>& runs)
{
    QStringList out;
    for (const RunRecord& r : runs) out << r.id;
    return out;
}

}  // namespace

TEST(Vacations, AwayFromTheDoneMarker)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    // Taken once, before there is a marker. The answers below still change with each marker
    // written, so away reads the file when it is called.
    const Agent agent = data.record("mission-x");
    EXPECT_FALSE(MissionState::away(agent));

    const QDateTime end(QDate(2026, 3, 15), QTime(12, 0), Qt::LocalTime);
    // Space around the marker is ignored but case counts: " vacation " matches and "Paused" does
    // not. An end that is no time, as in "until soon", still means away, without an end. "vacation
    // until" with nothing after it does not mean away.
    struct { QByteArray marker; std::optional<MissionState::Away> away; } table[] = {
        {"paused\n", MissionState::Away{}},
        {" vacation \n", MissionState::Away{}},
        {"vacation until 2026-03-15T12:00:00\n", MissionState::Away{end}},
        {"vacation until soon\n", MissionState::Away{}},
        {"vacation until\n", std::nullopt},
        {"archived\n", std::nullopt},
        {"Paused\n", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const auto& row : table) {
        data.agentFile("mission-x", "done", row.marker);
        EXPECT_EQ(MissionState::away(agent), row.away) << row.marker.constData();
    }
}

TEST(Vacations, Labels)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::LocalTime));  // a Thursday
    auto label = [](QDate date, QTime time) {
        return MissionState::vacationLabel(MissionState::Away{QDateTime(date, time, Qt::LocalTime)});
    };
    EXPECT_EQ(MissionState::vacationLabel({}), onVacation);
    EXPECT_EQ(label(QDate(2026, 3, 15), QTime(9, 0)), onVacation + " until Mar 15");
    // Seven days after a Thursday is a Thursday again, so a weekday name would not tell the two
    // apart. From here on the date is shown.
    EXPECT_EQ(label(QDate(2026, 3, 12), QTime(0, 0)), onVacation + " until Mar 12");
    EXPECT_EQ(label(QDate(2026, 3, 8), QTime(23, 0)), onVacation + " until Sun");
    // Calendar days decide, not hours: 00:30 on 6 March is 14.5 hours away and already counts as
    // tomorrow.
    EXPECT_EQ(label(QDate(2026, 3, 6), QTime(0, 30)), onVacation + " until tomorrow");

    Defaults::shared().setText("clock.style", "24");
    EXPECT_EQ(label(QDate(2026, 3, 5), QTime(18, 30)), onVacation + " until 18:30");
    // An end that has passed, here four days ago, is shown as a bare time like one of today.
    EXPECT_EQ(label(QDate(2026, 3, 1), QTime(8, 5)), onVacation + " until 08:05");
    Defaults::shared().setText("clock.style", "12");
    EXPECT_EQ(label(QDate(2026, 3, 5), QTime(18, 30)), onVacation + " until 6:30 PM");
    Defaults::shared().setText("clock.style", "system");  // en_US uses a 12-hour clock
    EXPECT_EQ(label(QDate(2026, 3, 5), QTime(18, 30)), onVacation + " until 6:30 PM");
}

TEST(MissionWorth, CountsLeadReportsAndCostsAllReports)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}}}}});
    data.run("mission-x", "20261005-000000").report("pull", 0.5, 100).seen().rating("useful");
    data.run("mission-x", "20261004-000000").report("report", 0.25, 50);
    // A satellite's report adds its cost and tokens but is left out of the counts, although it is
    // seen and rated useful.
    data.run("mission-x", "20261003-000000").report("pull", 1.0, 10).satellite("scout").seen().rating("useful");
    data.run("mission-x", "20261006-000000").kind("pull");  // working, no meta yet
    data.run("mission-x", "20261002-000000").report("chat", 8.0, 8000);  // not a report run
    AgentStore store(data.path(), "/nonexistent");
    store.setRuns(runsOf(store, data, {"mission-x"}));

    // The lead's reports are those of 5 and 4 October, one of them read and rated useful. The cost
    // is 0.5 + 0.25 + 1.0 = 1.75 and the tokens are 100 + 50 + 10 = 160. The chat run adds
    // nothing.
    EXPECT_EQ(store.missionState().worth(data.record("mission-x")), (MissionState::Worth{2, 1, 1, 0, 1.75, 160}));

    data.run("mission-x", "20261004-000000").rating("not");
    // A report run that died still costs, giving 1.75 + 0.125 = 1.875 and 161 tokens, but it
    // raises neither the reports nor the useful count.
    data.run("mission-x", "20261001-000000").report("check", 0.125, 1).rating("useful").status("died");
    store.setRuns(runsOf(store, data, {"mission-x"}));
    EXPECT_EQ(store.missionState().worth(data.record("mission-x")), (MissionState::Worth{2, 1, 1, 1, 1.875, 161}));

    // An agent without an entry in the table gets zeros, not an error.
    EXPECT_EQ(store.missionState().worth(data.record("nobody")), MissionState::Worth{});
}

TEST(MissionWorth, PausedReason)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::LocalTime));
    DataFolder data;
    data.mission("mission-orbit", {{"title", "Orbit"}});
    data.mission("mission-watch", {{"title", "Watch"}, {"kind", "watch"}});
    data.mission("mission-older", {{"title", "Older"}, {"kind", "watch"}});
    data.mission("mission-task", {{"title", "Task"}, {"kind", "task"}});
    data.mission("mission-fresh", {{"title", "Fresh"}, {"kind", "task"}});
    data.agent("helper");
    // This newest run belongs to a satellite, so the lead's report below it decides, and that one
    // says the watch is done.
    data.run("mission-watch", "20261005-000000").report("pull").satellite("scout").watch("running");
    data.run("mission-watch", "20261004-000000").report("pull").watch("done");
    data.run("mission-older", "20261005-000000").report("pull").watch("running");
    data.run("mission-older", "20261004-000000").report("pull").watch("done");
    data.run("mission-task", "20261004-000000").kind("pull");
    AgentStore store(data.path(), "/nonexistent");
    store.setRuns(runsOf(store, data, {"mission-watch", "mission-older", "mission-task"}));

    // Writes the marker first and then takes a new record, so each line below stands for one state
    // of the done file.
    auto reason = [&](const char* agent, const QByteArray& marker) {
        data.agentFile(agent, "done", marker);
        return store.missionState().pausedReason(data.record(agent));
    };
    EXPECT_EQ(store.missionState().pausedReason(data.record("mission-orbit")), QString());
    EXPECT_EQ(reason("mission-orbit", "archived\n"), "Archived");
    EXPECT_EQ(reason("mission-orbit", "paused\n"), onVacation);
    EXPECT_EQ(reason("mission-orbit", "vacation until 2026-03-15T12:00:00\n"), onVacation + " until Mar 15");
    EXPECT_EQ(reason("mission-orbit", "stopped\n"), "Paused");
    EXPECT_EQ(reason("mission-watch", "ended\n"), "Ended: condition met");
    // A vacation marker goes before the result of the watch, which would otherwise give "Ended:
    // condition met".
    EXPECT_EQ(reason("mission-watch", "paused\n"), onVacation);
    EXPECT_EQ(reason("mission-older", "ended\n"), "Paused");  // only the newest lead report counts
    // mission-task has a run of kind pull and mission-fresh has none. That is what separates
    // "Done" from "Paused" for the same marker.
    EXPECT_EQ(reason("mission-task", "finished\n"), "Done");
    EXPECT_EQ(reason("mission-task", "\xff\xfe"), "Done");  // unreadable: only the first rule fails
    EXPECT_EQ(reason("mission-fresh", "finished\n"), "Paused");
    EXPECT_EQ(reason("helper", "whatever\n"), "Paused");
}

TEST(MissionState, FollowsTheTableItIsGiven)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    data.run("mission-x", "20261005-000000").report("check", 0.25, 10);
    data.run("mission-x", "20261004-000000").report("chat", 8.0, 8000);
    data.run("mission-x", "20261003-000000").report("report", 0.5, 20).seen();
    data.run("mission-x", "20261002-000000").kind("pull");  // working
    data.run("mission-x", "20261001-000000").status("done");  // no kind
    const Agent agent = data.record("mission-x");

    RunTable table;
    // Made while the table is still empty. The later insert and remove show through without making
    // it again, so it refers to this table and the table has to outlive it.
    const MissionState missions(table);
    EXPECT_TRUE(missions.pulls(agent).isEmpty());
    EXPECT_FALSE(missions.latest(agent));
    EXPECT_EQ(missions.worth(agent), MissionState::Worth{});

    RunIndex reader;
    table.insert("mission-x", reader.load(data.runsDir("mission-x")));
    // Kinds check, report and pull belong here, newest first, and a run that is still working is
    // included. The chat run and the run without a kind are not.
    EXPECT_EQ(stateIds(missions.pulls(agent)), (QStringList{"20261005-000000", "20261003-000000", "20261002-000000"}));
    ASSERT_TRUE(missions.latest(agent));
    EXPECT_EQ(missions.latest(agent)->id, "20261005-000000");
    // The working run adds no report and no cost yet: 0.25 + 0.5 = 0.75 and 10 + 20 = 30 tokens.
    EXPECT_EQ(missions.worth(agent), (MissionState::Worth{2, 1, 0, 0, 0.75, 30}));

    table.remove("mission-x");
    EXPECT_TRUE(missions.pulls(agent).isEmpty());
}

TEST(MissionState, TheStoreAnswersWithItsOwnRuns)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    data.run("mission-x", "20261003-000000").report("pull", 0.5, 20);
    const Agent agent = data.record("mission-x");
    // Both stores look at the same folder, so a difference between their answers can only come
    // from the table each was given.
    AgentStore one(data.path(), "/nonexistent");
    AgentStore two(data.path(), "/nonexistent");
    two.setRuns({});  // a store reads its folders when made; this one is given none
    one.setRuns(runsOf(one, data, {"mission-x"}));
    EXPECT_EQ(one.missionState().worth(agent), (MissionState::Worth{1, 0, 0, 0, 0.5, 20}));
    EXPECT_EQ(stateIds(one.missionState().pulls(agent)), QStringList{"20261003-000000"});
    EXPECT_EQ(two.missionState().worth(agent), MissionState::Worth{});
    EXPECT_TRUE(two.missionState().pulls(agent).isEmpty());
    one.setRuns({});
    EXPECT_EQ(one.missionState().worth(agent), MissionState::Worth{});
}
