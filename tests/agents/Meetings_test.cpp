/*
 * Checks how a meeting is started: which arguments reach the engine, when a request is refused,
 * and which run counts as the last meeting. Each test builds a Fixture and fills its run table by
 * hand where runs matter. Calls to board go through await, and the tests then look at the engine
 * calls, lastMeeting and the skip lines in the log. Time moves only when a test advances the fake
 * clock, so the one-minute rule and the rule about a working meeting can be tried separately.
 */
#include "agents/Meetings.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "EngineTest.h"

#include <gtest/gtest.h>

using namespace EngineTest;
using RunRecord = ::Run;

namespace {

RunRecord run(const QString& id, const QString& status, const std::optional<QString>& kind)
{
    RunRecord r;
    r.id = id;
    r.setDir("/nowhere/" + id);
    r.status = status;
    r.kind = kind;
    return r;
}

struct Fixture {
    // The body runs after the members below are built, so Meetings exists before this setting is
    // made. The tests expect it as "--model opus".
    Fixture() { Defaults::shared().setText("model.agents", "opus"); }
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime)};
    EngineRoot root;
    EngineLauncher launcher{root.path(), {}};
    RunTable runs;
    // Stays last: it is built from launcher and runs, and it sees what a test inserts into runs
    // later.
    Meetings meetings{launcher, runs};
};

int skips()
{
    // Counts over the whole log, so the 1 and 2 expected below are running totals, not counts per
    // request.
    return TestHome::readLog().count(" meeting: skipped, one is already running\n");
}

}  // namespace

TEST(Meetings, ArgumentsWithAndWithoutTeamInviteesAndAgenda)
{
    Fixture f;
    f.root.script("board", QJsonObject{{"id", "20260310-090000"}});
    struct Case {
        std::optional<QString> team;
        QStringList invite;
        QString agenda;
        QStringList args;
    } cases[] = {
        {std::nullopt, {}, "", {"board", "--model", "opus"}},
        {QString(), {}, "", {"board", "--model", "opus"}},  // an empty team is no team
        {std::nullopt, {"mission-a", "mission-b/scout"}, "", {"board", "--with", "mission-a,mission-b/scout", "--model", "opus"}},
        {"Research", {"mission-a"}, "--Plan the week", {"board", "Research", "--with", "mission-a", "--agenda", "--Plan the week", "--model", "opus"}},
    };
    for (const auto& c : cases) {
        bool started = false;
        // started is what board returns, while the Answer arrives through the callback s. The two
        // are checked separately.
        const Answer a = await([&](auto s) { started = f.meetings.board(c.team, c.invite, c.agenda, s); });
        EXPECT_TRUE(started);
        ASSERT_TRUE(a.runId);
        EXPECT_TRUE(a.runId->startsWith("20260310-090000"));  // the stand-in makes each id unique
        EXPECT_EQ(argsOf(f.root.calls().last()), c.args);
        EXPECT_EQ(f.meetings.lastMeeting(), f.clock.now());
        // 61 s gets past the one-minute limit. With 59 s the next case would be refused and leave
        // a skip line.
        f.clock.advance(61);
    }
    EXPECT_EQ(skips(), 0);
}

TEST(Meetings, NoSecondMeetingWithinAMinuteOrWhileOneRuns)
{
    Fixture f;
    EXPECT_FALSE(f.meetings.lastMeeting().isValid());
    await([&](auto s) { f.meetings.board(std::nullopt, {}, "", s); });
    const QDateTime first = f.clock.now();
    const qsizetype calls = f.root.calls().size();

    // 59 s later: refused, even with no meeting working; the caller hears nothing started.
    f.clock.advance(59);
    bool started = true;
    Answer a = await([&](auto s) { started = f.meetings.board(std::nullopt, {}, "", s); });
    EXPECT_FALSE(started);
    // A refusal still answers the callback, once and without a run id.
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.runId);
    EXPECT_EQ(f.root.calls().size(), calls);
    // A refused request does not move lastMeeting, so the minute counts from the last meeting that
    // started.
    EXPECT_EQ(f.meetings.lastMeeting(), first);
    EXPECT_EQ(skips(), 1);

    // Ten minutes on, but the assistant's meeting run is still working.
    f.clock.advance(600);
    // The working meeting is the second run here, so looking at the newest run alone would miss
    // it.
    f.runs.insert("chat", {run("20260310-090500", "done", "chat"), run("20260310-090000", "working", "board")});
    a = await([&](auto s) { started = f.meetings.board(std::nullopt, {}, "", s); });
    EXPECT_FALSE(started);
    EXPECT_FALSE(a.runId);
    EXPECT_EQ(f.root.calls().size(), calls);
    EXPECT_EQ(skips(), 2);

    // A working run of another kind, or of another agent, does not count.
    f.runs.insert("chat", {run("20260310-090500", "working", "chat"), run("20260310-090000", "done", "board")});
    f.runs.insert("mission-x", {run("20260310-090000", "working", "board")});
    await([&](auto s) { started = f.meetings.board(std::nullopt, {}, "", s); });
    EXPECT_TRUE(started);
    EXPECT_EQ(f.root.calls().size(), calls + 1);
    EXPECT_EQ(f.meetings.lastMeeting(), f.clock.now());
    EXPECT_EQ(skips(), 2);
}

TEST(Meetings, LastBoardIsTheNewestMeetingOfTheAssistant)
{
    Fixture f;
    EXPECT_FALSE(f.meetings.lastBoard());
    f.runs.insert("mission-x", {run("20260310-100000", "done", "board")});
    // A run without a kind is passed over although it is newer, and the meeting of 9 March wins
    // while still working.
    f.runs.insert("chat", {run("20260310-090000", "done", std::nullopt), run("20260309-090000", "working", "board"),
                           run("20260308-090000", "done", "board")});
    ASSERT_TRUE(f.meetings.lastBoard());
    EXPECT_EQ(f.meetings.lastBoard()->id, "20260309-090000");
}
