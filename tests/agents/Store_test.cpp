/*
 * Checks how AgentStore turns settings, folders on disk and an outside shell into answers: a
 * role's model and effort, the path of the claude program, whether an agent is away, and what a
 * mission's reports add up to. The tests write real files through DataFolder or a temporary
 * directory and then ask the store. Searches for claude answer through a callback, so those tests
 * run the event loop until it fires. Run totals work the other way: runs are loaded from disk into
 * a table and handed over with setRuns before worth or pausedReason is asked. Labels that depend
 * on today's date run under a FakeClock.
 */
#include "agents/AgentStore.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"
#include "support/QtPrinting.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Inside a test body `Run` names the test's own member function.
using RunRecord = ::Run;

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload and the next stay in the
// global namespace beside AgentStore. Inside the unnamed namespace below they would not be found,
// and a failed comparison would not use them.
void PrintTo(const AgentStore::Worth& w, std::ostream* os)
{
    *os << "Worth{reports " << w.reports << ", read " << w.read << ", useful " << w.useful << ", not " << w.notUseful
        << ", cost " << w.cost << ", tokens " << w.tokens << "}";
}

// An Away without an end is a valid value, so it prints as "no end" to tell it from one with a
// date.
void PrintTo(const AgentStore::Away& a, std::ostream* os)
{
    *os << "Away{" << (a.until ? a.until->toString(Qt::ISODate).toStdString() : std::string("no end")) << "}";
}

namespace {

// The prefix that vacationLabel and pausedReason are both expected to give. The space after the
// last escape matters: a hex escape runs on for as long as hex digits follow.
const QString onVacation = QString::fromUtf8("\xF0\x9F\x8F\x96\xEF\xB8\x8F On vacation");

// Writes an executable shell script. ASSERT_TRUE needs a function returning void, and on failure
// it leaves only this helper: the calling test goes on.
void script(const QString& path, const QByteArray& body)
{
    ASSERT_TRUE(Files::writeAtomic(path, "#!/bin/sh\n" + body, 0755));
}

// Makes the callback search look like a plain call. The outer optional says whether an answer
// came, the inner one whether it holds a path. Without the outer one, "nothing found" would look
// like "no answer yet" and the wait would run to its end. If no answer comes within 30 seconds,
// the expectation fails and the result is nullopt.
std::optional<QString> find(const AgentStore::ClaudeSearch& search)
{
    QObject context;
    std::optional<std::optional<QString>> answer;
    AgentStore::findClaude(search, &context, [&](const std::optional<QString>& path) { answer = path; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    return answer.value_or(std::nullopt);
}

// Loads the named agents' runs from disk, keyed by agent name. A test that changes runs afterwards
// has to call this and setRuns again, as CountsLeadReportsAndCostsAllReports does.
AgentStore::RunTable runsOf(AgentStore& store, const DataFolder& data, const QStringList& agents)
{
    AgentStore::RunTable table;
    for (const QString& name : agents) table.insert(name, store.loadRuns(data.runsDir(name)));
    return table;
}

}  // namespace

// Settings are looked up as "model." or "effort." followed by the role, so a value for "agents"
// has no effect on "chat".
TEST(RoleSettings, ModelAndEffortForARole)
{
    auto& defaults = Defaults::shared();
    EXPECT_FALSE(AgentStore::model("agents"));
    EXPECT_TRUE(AgentStore::modelArgs("agents").isEmpty());

    // Stored empty text counts as not set. The argument list must then be empty too, not a --model
    // with nothing after it.
    defaults.setText("model.agents", "");
    EXPECT_FALSE(AgentStore::model("agents"));
    EXPECT_TRUE(AgentStore::modelArgs("agents").isEmpty());

    defaults.setText("model.agents", " claude-big ");
    EXPECT_EQ(AgentStore::model("agents"), QStringLiteral(" claude-big "));  // used as stored
    EXPECT_EQ(AgentStore::modelArgs("agents"), (QStringList{"--model", " claude-big "}));
    EXPECT_TRUE(AgentStore::modelArgs("chat").isEmpty());

    defaults.setInteger("model.chat", 4);  // not text: not set
    EXPECT_FALSE(AgentStore::model("chat"));

    defaults.setText("effort.chat", "high");
    EXPECT_EQ(AgentStore::effort("chat"), QStringLiteral("high"));
    defaults.setText("effort.chat", "");
    EXPECT_FALSE(AgentStore::effort("chat"));
}

TEST(RoleSettings, ModelAndEffortOfAMissionMember)
{
    DataFolder data;
    // Two satellites share the name "scout" to pin which one wins, and "other" has neither field,
    // to show whether the mission's own values fill in.
    data.mission("mission-news", {{"title", "News"}, {"model", "m0"}, {"effort", "low"},
                                  {"satellites", QJsonArray{QJsonObject{{"name", "scout"}, {"model", "m1"}, {"effort", "e1"}},
                                                            QJsonObject{{"name", "scout"}, {"model", "m2"}, {"effort", "e2"}},
                                                            QJsonObject{{"name", "other"}}}}});
    data.mission("mission-solo", {{"title", "Solo"}});
    data.agent("helper");
    const Agent news = data.record("mission-news");
    const Agent solo = data.record("mission-solo");
    const Agent helper = data.record("helper");

    EXPECT_EQ(AgentStore::model(news), QStringLiteral("m0"));
    EXPECT_EQ(AgentStore::effort(news, std::nullopt), QStringLiteral("low"));
    EXPECT_EQ(AgentStore::model(news, QStringLiteral("scout")), QStringLiteral("m1"));  // the first of that name
    EXPECT_EQ(AgentStore::effort(news, QStringLiteral("scout")), QStringLiteral("e1"));
    // A satellite without a model yields nothing; it does not inherit the mission's "m0". A name
    // that matches no satellite gives the same result.
    EXPECT_FALSE(AgentStore::model(news, QStringLiteral("other")));
    EXPECT_FALSE(AgentStore::model(news, QStringLiteral("nobody")));
    EXPECT_FALSE(AgentStore::model(solo, QStringLiteral("scout")));
    EXPECT_FALSE(AgentStore::model(solo));
    EXPECT_FALSE(AgentStore::model(helper));
    EXPECT_FALSE(AgentStore::effort(helper, QStringLiteral("scout")));
}

TEST(FindClaude, StandardPlaces)
{
    qputenv("SHELL", "/bin/bash");
    auto search = AgentStore::ClaudeSearch::standard();
    EXPECT_EQ(search.candidates, (QStringList{"/opt/homebrew/bin/claude", "/usr/local/bin/claude",
                                              QDir::homePath() + "/.local/bin/claude",
                                              QDir::homePath() + "/.claude/local/claude"}));
    // The SHELL value goes between zsh and sh. It is read at each call to standard(), which is why
    // unsetting it changes the next result.
    EXPECT_EQ(search.shells, (QStringList{"/bin/zsh", "/bin/bash", "/bin/sh"}));
    qunsetenv("SHELL");
    EXPECT_EQ(AgentStore::ClaudeSearch::standard().shells, (QStringList{"/bin/zsh", "/bin/sh"}));
}

TEST(FindClaude, FirstExecutableCandidate)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Files::writeAtomic(d + "/plain", "x", 0644);
    script(d + "/one", "");
    script(d + "/two", "");
    QDir().mkpath(d + "/folder");
    // Each entry before "one" fails for a different reason: it does not exist, it lacks the
    // execute bit (0644), or it is a folder. A folder normally has execute bits, so testing
    // permissions alone would accept it. "two" would also do, but comes later in the list.
    AgentStore::ClaudeSearch search{{d + "/missing", d + "/plain", d + "/folder", d + "/one", d + "/two"}, {}, 5000};
    EXPECT_EQ(find(search), d + "/one");
    search.candidates = {d + "/missing", d + "/plain"};
    EXPECT_FALSE(find(search));  // and no shell to ask
}

// With no usable candidate the search runs a shell and reads the path from its output. The fake
// shells here stand in for the answers a real profile may produce.
TEST(FindClaude, AsksALoginShell)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    script(d + "/claude", "");
    Files::writeAtomic(d + "/plain", "x", 0644);
    // Ends the fake shell with status 3 unless it was called as -lc "command -v claude". Because
    // && and || have equal precedence and group from the left, a mismatch in either argument
    // reaches the exit.
    const QByteArray checkArgs = "[ \"$1\" = \"-lc\" ] && [ \"$2\" = \"command -v claude\" ] || exit 3\n";
    script(d + "/shell", checkArgs + "echo 'Welcome back'\necho '" + d.toUtf8() + "/claude'\n");
    script(d + "/alias", checkArgs + "echo \"alias claude='" + d.toUtf8() + "/claude --fast'\"\n");
    script(d + "/plainshell", checkArgs + "echo '" + d.toUtf8() + "/plain'\n");
    script(d + "/silent", "exit 1\n");
    // With exec the sleep takes over the script's own process instead of running as its child.
    script(d + "/slow", "exec sleep 30\n");

    // The first shell that exists answers; a greeting from the profile is skipped.
    AgentStore::ClaudeSearch search{{d + "/missing"}, {d + "/no-zsh", d + "/shell", "/bin/sh"}, 5000};
    EXPECT_EQ(find(search), d + "/claude");

    // Three answers that must not be taken for a path: an alias definition, a file that exists but
    // is not executable, and a failure without output.
    for (const char* shell : {"/alias", "/plainshell", "/silent"}) {
        search.shells = {d + shell};
        EXPECT_FALSE(find(search)) << shell;
    }
    search.shells = {d + "/slow"};
    // 200 ms is far below the script's 30 seconds, so the search has to give up by itself. The
    // answer must still arrive, as nullopt, or find() reports a failure.
    search.timeoutMs = 200;
    EXPECT_FALSE(find(search));
}

// Requests made while a search is running wait for that one search, and later requests get the
// remembered path.
TEST(FindClaude, StoreLooksUpOnce)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    script(d + "/claude", "");
    AgentStore store(TestHome::dataFolder(), d);
    store.setClaudeSearch({{d + "/claude"}, {}, 5000});
    EXPECT_FALSE(store.claudeLookedUp());
    // The spy has to be connected before the first withClaude, since that call starts the search
    // whose signal is counted at the end.
    QSignalSpy known(&store, &AgentStore::claudeKnown);

    std::optional<QString> first, second;
    int answers = 0;
    store.withClaude([&](const std::optional<QString>& path) { first = path; ++answers; });
    store.withClaude([&](const std::optional<QString>& path) { second = path; ++answers; });
    EXPECT_FALSE(store.claudeLookedUp());  // the answer comes later, never while asked
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 2; }, 30000));
    EXPECT_EQ(first, d + "/claude");
    EXPECT_EQ(second, d + "/claude");
    EXPECT_TRUE(store.claudeLookedUp());
    EXPECT_EQ(store.claudePath(), d + "/claude");

    // The answer stays for the store's life.
    QFile::remove(d + "/claude");
    store.lookUpClaude();
    std::optional<QString> third;
    // Nothing waits here: once the path is known, withClaude calls back before it returns. The
    // file is already deleted, so the path can only come from memory.
    store.withClaude([&](const std::optional<QString>& path) { third = path; });
    EXPECT_EQ(third, d + "/claude");
    // One signal for three requests and an explicit lookUpClaude shows that the search was not
    // repeated.
    EXPECT_EQ(known.count(), 1);
}

// Destroying the store during a search must drop the waiting callback. Marker files fix the order:
// the script creates "started", the store is destroyed, "go" lets the script print its answer, and
// "finished" shows that it did.
TEST(FindClaude, StoreGoneBeforeTheAnswer)
{
    QTemporaryDir dir;
    const QByteArray d = dir.path().toUtf8();
    // The script answers /bin/sh, a real executable, so a callback that was still alive would have
    // a path to report.
    script(dir.path() + "/shell", "touch '" + d + "/started'\nwhile [ ! -e '" + d + "/go' ]; do sleep 0.05; done\n"
                                  "echo /bin/sh\ntouch '" + d + "/finished'\n");
    bool called = false;
    auto store = std::make_unique<AgentStore>(TestHome::dataFolder(), dir.path());
    store->setClaudeSearch({{}, {dir.path() + "/shell"}, 30000});
    store->withClaude([&](const std::optional<QString>&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.path() + "/started"); }, 30000));
    store.reset();
    // Written only after the reset. Earlier, the answer could arrive while the store still existed
    // and the test would prove nothing.
    Files::writeAtomic(dir.path() + "/go", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.path() + "/finished"); }, 30000));
    QTest::qWait(200);  // let the shell's end reach the main thread
    EXPECT_FALSE(called);
}

// The text of the agent's "done" file decides whether it is away. The agent record is fetched
// once, before any marker exists, so away() has to read the file at each call.
TEST(Vacations, AwayFromTheDoneMarker)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}});
    const Agent agent = data.record("mission-x");
    EXPECT_FALSE(AgentStore::away(agent));

    const QDateTime end(QDate(2026, 3, 15), QTime(12, 0), Qt::LocalTime);
    // Surrounding blanks are ignored but case counts. An end that cannot be parsed ("soon") still
    // means away, only without an end, whereas "until" with nothing after it is no vacation at
    // all.
    struct { QByteArray marker; std::optional<AgentStore::Away> away; } table[] = {
        {"paused\n", AgentStore::Away{}},
        {" vacation \n", AgentStore::Away{}},
        {"vacation until 2026-03-15T12:00:00\n", AgentStore::Away{end}},
        {"vacation until soon\n", AgentStore::Away{}},
        {"vacation until\n", std::nullopt},
        {"archived\n", std::nullopt},
        {"Paused\n", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const auto& row : table) {
        data.agentFile("mission-x", "done", row.marker);
        EXPECT_EQ(AgentStore::away(agent), row.away) << row.marker.constData();
    }
}

// The wording depends on how many calendar days lie between the fake today and the end.
TEST(Vacations, Labels)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::LocalTime));  // a Thursday
    auto label = [](QDate date, QTime time) {
        return AgentStore::vacationLabel(AgentStore::Away{QDateTime(date, time, Qt::LocalTime)});
    };
    EXPECT_EQ(AgentStore::vacationLabel({}), onVacation);
    EXPECT_EQ(label(QDate(2026, 3, 15), QTime(9, 0)), onVacation + " until Mar 15");
    // Exactly seven days ahead is again a Thursday, so a weekday name would be ambiguous and the
    // date is used. Three days ahead, on March 8, the weekday is enough.
    EXPECT_EQ(label(QDate(2026, 3, 12), QTime(0, 0)), onVacation + " until Mar 12");
    EXPECT_EQ(label(QDate(2026, 3, 8), QTime(23, 0)), onVacation + " until Sun");
    // Only 14 and a half hours away, yet "tomorrow": dates are compared, not elapsed hours.
    EXPECT_EQ(label(QDate(2026, 3, 6), QTime(0, 30)), onVacation + " until tomorrow");

    Defaults::shared().setText("clock.style", "24");
    EXPECT_EQ(label(QDate(2026, 3, 5), QTime(18, 30)), onVacation + " until 18:30");
    // An end in the past, four days back, is shown as a bare time just like one later today.
    EXPECT_EQ(label(QDate(2026, 3, 1), QTime(8, 5)), onVacation + " until 08:05");
    Defaults::shared().setText("clock.style", "12");
    EXPECT_EQ(label(QDate(2026, 3, 5), QTime(18, 30)), onVacation + " until 6:30 PM");
    Defaults::shared().setText("clock.style", "system");  // en_US uses a 12-hour clock
    EXPECT_EQ(label(QDate(2026, 3, 5), QTime(18, 30)), onVacation + " until 6:30 PM");
}

// Counts and costs cover different runs: a satellite's report adds to cost and tokens but not to
// the report, read or rating counts.
TEST(MissionWorth, CountsLeadReportsAndCostsAllReports)
{
    DataFolder data;
    data.mission("mission-x", {{"title", "X"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}}}}});
    data.run("mission-x", "20261005-000000").report("pull", 0.5, 100).seen().rating("useful");
    data.run("mission-x", "20261004-000000").report("report", 0.25, 50);
    data.run("mission-x", "20261003-000000").report("pull", 1.0, 10).satellite("scout").seen().rating("useful");
    data.run("mission-x", "20261006-000000").kind("pull");  // working, no meta yet
    data.run("mission-x", "20261002-000000").report("chat", 8.0, 8000);  // not a report run
    AgentStore store(data.path(), "/nonexistent");
    store.setRuns(runsOf(store, data, {"mission-x"}));

    // Reports are the lead's "pull" and "report" runs, 2. Cost is 0.5 + 0.25 + 1.0 = 1.75 and
    // tokens 100 + 50 + 10 = 160, the satellite's share included. The chat's 8.0 and 8000 are left
    // out.
    EXPECT_EQ(store.worth(data.record("mission-x")), (AgentStore::Worth{2, 1, 1, 0, 1.75, 160}));

    data.run("mission-x", "20261004-000000").rating("not");
    data.run("mission-x", "20261001-000000").report("check", 0.125, 1).rating("useful").status("died");
    store.setRuns(runsOf(store, data, {"mission-x"}));
    // The new rating raises only the "not" count. The check that died adds its 0.125 and 1 token,
    // but neither a report nor its "useful" rating.
    EXPECT_EQ(store.worth(data.record("mission-x")), (AgentStore::Worth{2, 1, 1, 1, 1.875, 161}));

    EXPECT_EQ(store.worth(data.record("nobody")), AgentStore::Worth{});
}

// The reason combines the marker text, the mission's kind and the runs given to setRuns. Archived
// and vacation markers are recognised first; for others the kind and runs decide, with "Paused" as
// the fallback.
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
    // The newest run here belongs to a satellite and still says "running". It must be passed over
    // so that the lead's "done" below it decides. In mission-older the newest run is the lead's
    // own, and it hides the earlier "done".
    data.run("mission-watch", "20261005-000000").report("pull").satellite("scout").watch("running");
    data.run("mission-watch", "20261004-000000").report("pull").watch("done");
    data.run("mission-older", "20261005-000000").report("pull").watch("running");
    data.run("mission-older", "20261004-000000").report("pull").watch("done");
    data.run("mission-task", "20261004-000000").kind("pull");
    AgentStore store(data.path(), "/nonexistent");
    store.setRuns(runsOf(store, data, {"mission-watch", "mission-older", "mission-task"}));

    // Writes the marker before fetching the record, so that the record is never older than the
    // marker. Successive calls for one agent replace its marker.
    auto reason = [&](const char* agent, const QByteArray& marker) {
        data.agentFile(agent, "done", marker);
        return store.pausedReason(data.record(agent));
    };
    EXPECT_EQ(store.pausedReason(data.record("mission-orbit")), QString());
    EXPECT_EQ(reason("mission-orbit", "archived\n"), "Archived");
    EXPECT_EQ(reason("mission-orbit", "paused\n"), onVacation);
    EXPECT_EQ(reason("mission-orbit", "vacation until 2026-03-15T12:00:00\n"), onVacation + " until Mar 15");
    EXPECT_EQ(reason("mission-orbit", "stopped\n"), "Paused");
    EXPECT_EQ(reason("mission-watch", "ended\n"), "Ended: condition met");
    EXPECT_EQ(reason("mission-watch", "paused\n"), onVacation);
    EXPECT_EQ(reason("mission-older", "ended\n"), "Paused");  // only the newest lead report counts
    EXPECT_EQ(reason("mission-task", "finished\n"), "Done");
    EXPECT_EQ(reason("mission-task", "\xff\xfe"), "Done");  // unreadable: only the first rule fails
    // Same kind and marker as mission-task, but without a run there is nothing to call done.
    EXPECT_EQ(reason("mission-fresh", "finished\n"), "Paused");
    EXPECT_EQ(reason("helper", "whatever\n"), "Paused");
}
