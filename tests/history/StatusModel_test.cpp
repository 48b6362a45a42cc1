/*
 * Checks how the model lists sessions, follows one session's transcript and works out which
 * session is in front. The list comes from a scripted engine answer, while the steps come from
 * .jsonl files that the tests append to under the test home. Both the list and the first read of a
 * transcript come back through the event loop, so helpers wait for them. After that first read the
 * tests call onTick themselves and can check the result straight away. Silence is measured against
 * a fake clock.
 */
#include "history/StatusModel.h"
#include "history/StatusReader.h"
#include "history/StatusTranscript.h"
#include "support/EngineRoot.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace StatusTranscript;
using State = StatusRow::State;

namespace {

// Times are written as seconds from this moment, in UTC so that the machine's time zone plays no
// part: at(301) is 10:05:01.
const QDateTime t0(QDate(2025, 3, 1), QTime(10, 0, 0), Qt::UTC);
QDateTime at(int seconds) { return t0.addSecs(seconds); }

// Creates the folder but not the file, which comes with the first append. Each watching test uses
// names of its own, so no transcript mixes with another's.
QString transcript(const QString& name)
{
    const QString folder = TestHome::path() + QStringLiteral("/.claude/projects/demo");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".jsonl");
}

// The name serves as both id and title, and the end stays empty because these sessions are watched
// directly and not sorted.
StatusSession sessionStatusModel(const QString& name) { return {name, name, transcript(name), {}}; }

// The front session as the model answers it, once the answer is back.
std::optional<StatusSession> frontOf(const StatusModel& model)
{
    // Neither double is given an app or a window, so there is no title to read and the answer
    // rests on the session list alone.
    FakeAppRegistry apps;
    FakeAccessibility access;
    // The outer optional says whether the callback has run, the inner one holds its answer, which
    // may be no session. After a timeout the last line also returns none, but the expectation has
    // already failed by then.
    std::optional<std::optional<StatusSession>> got;
    model.frontSession([&](const std::optional<StatusSession>& front) { got = front; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    return got.value_or(std::nullopt);
}

// Same waiting as above, for the variant that takes the session list, the process id and the
// accessibility double as arguments.
std::optional<StatusSession> frontIn(const QList<StatusSession>& sessions, qint64 pid, Accessibility& access)
{
    std::optional<std::optional<StatusSession>> got;
    StatusModel::frontIn(sessions, pid, access, [&](const std::optional<StatusSession>& front) { got = front; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    return got.value_or(std::nullopt);
}

QStringList sessionIds(const QList<StatusSession>& sessions)
{
    QStringList out;
    for (const auto& s : sessions) out << s.id;
    return out;
}

QStringList rowIds(const QList<StatusRow>& rows)
{
    QStringList out;
    for (const auto& r : rows) out << r.id;
    return out;
}

// Loads through the stand-in engine and waits for the callback.
void load(StatusModel& model)
{
    // Counts the calls instead of setting a flag, so a second callback is noticed too. The extra
    // round of events after the wait gives such a call the chance to arrive.
    int called = 0;
    model.loadSessions([&] { ++called; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return called > 0; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(called, 1);
}

void waitReady(StatusModel& model)
{
    // A failed ASSERT leaves just this helper and not the test that called it, so the checks after
    // the call still run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.ready(); }, 60000));
}

// One request followed by a single assistant line with all the calls, s1 up to the count. No call
// gets a result, so each step stays open, and all share the same time.
QByteArray steps(int count, const QDateTime& when)
{
    QJsonArray blocks;
    for (int i = 1; i <= count; ++i)
        blocks.append(toolUse(QStringLiteral("s%1").arg(i), "Bash", {{"command", QStringLiteral("step %1").arg(i)}}));
    return user("Run everything", when) + assistant(blocks, when);
}

}  // namespace

TEST(StatusModel, OffersSessionsInTheAppNewestFirst)
{
    EngineRoot engine;
    // Flags count just as real JSON booleans: "i" with the string "true" isn't in the app, while
    // "l" with byClaude "yes" isn't taken as started by Claude. A missing path or an id that isn't
    // a string drops the entry, but a wrong type in appTitle or end merely counts as absent.
    const QJsonArray history{
        QJsonObject{{"id", "aaaaaaaa-1111"}, {"path", "/t/a.jsonl"}, {"inApp", true}, {"end", "2025-03-01T10:00:00Z"}},
        QJsonObject{{"id", "b"}, {"path", "/t/b.jsonl"}, {"inApp", true}, {"title", "Own title"}, {"appTitle", "App title"},
                    {"end", "2025-03-02T10:00:00Z"}},
        QJsonObject{{"id", "c"}, {"path", "/t/c.jsonl"}, {"inApp", true}, {"title", "Only own"}, {"appTitle", 4},
                    {"end", "2025-03-01T10:00:00Z"}},
        QJsonObject{{"id", "d"}, {"path", "/t/d.jsonl"}, {"inApp", true}, {"title", "No end"}},
        QJsonObject{{"id", "e"}, {"path", "/t/e.jsonl"}, {"inApp", true}, {"end", "2025-03-03T10:00:00Z"}, {"archived", true}},
        QJsonObject{{"id", "f"}, {"path", "/t/f.jsonl"}, {"inApp", true}, {"end", "2025-03-03T10:00:00Z"}, {"byClaude", true}},
        QJsonObject{{"id", "g"}, {"path", "/t/g.jsonl"}, {"end", "2025-03-03T10:00:00Z"}},
        QJsonObject{{"id", "h"}, {"path", "/t/h.jsonl"}, {"inApp", false}, {"end", "2025-03-03T10:00:00Z"}},
        QJsonObject{{"id", "i"}, {"path", "/t/i.jsonl"}, {"inApp", "true"}, {"end", "2025-03-03T10:00:00Z"}},
        QJsonObject{{"id", 9}, {"path", "/t/j.jsonl"}, {"inApp", true}, {"end", "2025-03-03T10:00:00Z"}},
        QJsonObject{{"id", "k"}, {"inApp", true}, {"end", "2025-03-03T10:00:00Z"}},
        QJsonObject{{"id", "l"}, {"path", "/t/l.jsonl"}, {"inApp", true}, {"archived", false}, {"byClaude", "yes"}, {"end", 5}},
    };
    engine.script("history", QJsonObject{{"stdout", QString::fromUtf8(QJsonDocument(history).toJson())}});
    StatusModel model;
    QSignalSpy changed(&model, &StatusModel::sessionsChanged);
    load(model);
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"history", "40"}}));
    // The title is the app's, then the session's own, then the id, shortened for aaaaaaaa-1111.
    // Sessions without a usable end come last with an empty one, also in the engine's order.
    const QList<StatusSession> expected{
        {"b", "App title", "/t/b.jsonl", "2025-03-02T10:00:00Z"},
        {"aaaaaaaa-1111", "aaaaaaaa", "/t/a.jsonl", "2025-03-01T10:00:00Z"},  // equal ends: the engine's order
        {"c", "Only own", "/t/c.jsonl", "2025-03-01T10:00:00Z"},
        {"d", "No end", "/t/d.jsonl", ""},
        {"l", "l", "/t/l.jsonl", ""},
    };
    EXPECT_EQ(model.sessions(), expected);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(frontOf(model), expected.first());  // no window to read: the newest
}

TEST(StatusModel, AnswersThatOfferNothing)
{
    struct Case {
        const char* name;
        QString stdout_;
    };
    // An answer is taken whole or not at all: the third case starts with an entry that would be
    // offered on its own, but the stray 3 after it discards the list.
    const std::vector<Case> cases{
        {"not JSON", "Traceback"},
        {"an object", "{\"id\": \"a\"}"},
        {"not only objects", "[{\"id\": \"a\", \"path\": \"/a\", \"inApp\": true}, 3]"},
        {"none in the app", "[{\"id\": \"a\", \"path\": \"/a\"}, {\"id\": \"b\", \"path\": \"/b\", \"inApp\": false}]"},
    };
    EngineRoot engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is filled first, so that an empty one afterwards shows the new answer replaced
        // it and not that nothing was ever loaded.
        engine.script("history", QJsonObject{{"stdout", "[{\"id\": \"x\", \"path\": \"/x\", \"inApp\": true}]"}});
        StatusModel model;
        load(model);
        ASSERT_EQ(model.sessions().size(), 1);
        engine.script("history", QJsonObject{{"stdout", c.stdout_}});
        load(model);
        EXPECT_TRUE(model.sessions().isEmpty());
        EXPECT_FALSE(frontOf(model).has_value());
    }
}

// An unusable answer empties the list, as the test before shows. Here no answer comes at all, and
// the sessions already known must survive.
TEST(StatusModel, WithoutAnAnswerTheListStaysAndTheCallerGoesOn)
{
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", "[{\"id\": \"x\", \"path\": \"/x\", \"inApp\": true}]"}});
    StatusModel model;
    load(model);
    ASSERT_EQ(sessionIds(model.sessions()), QStringList{"x"});

    // The folder exists but holds no engine, so there is a root and the start itself fails. This
    // differs from the later step, where the variable is missing altogether.
    qputenv("VESK_ROOT", QFile::encodeName(TestHome::path() + "/no-engine-here"));
    QDir().mkpath(TestHome::path() + "/no-engine-here");
    load(model);  // cannot start
    EXPECT_EQ(sessionIds(model.sessions()), QStringList{"x"});

    qunsetenv("VESK_ROOT");
    load(model);  // no root: nothing started
    EXPECT_EQ(sessionIds(model.sessions()), QStringList{"x"});
    EXPECT_EQ(engine.calls().size(), 1);
}

TEST(StatusModel, PublishesTheLastTwelveStepsAndCountsTheEarlierOnes)
{
    FakeClock clock(at(10));
    const StatusSession s = sessionStatusModel("fifteen");
    append(s.path, steps(15, at(0)));
    StatusModel model;
    model.watch(s);
    EXPECT_EQ(model.session(), s);
    waitReady(model);
    EXPECT_FALSE(model.tasks());
    EXPECT_EQ(model.ask(), QStringLiteral("Run everything"));
    // Of 15 steps the last 12 are shown, so 15 - 12 = 3 are counted as earlier and the first row
    // is s4.
    EXPECT_EQ(model.earlier(), 3);
    ASSERT_EQ(model.rows().size(), 12);
    EXPECT_EQ(model.rows().first().id, QStringLiteral("s4"));
    EXPECT_EQ(model.rows().last(), (StatusRow{"s15", "Run step 15", State::working, at(0), std::nullopt}));
    // The limit applies to the published rows; the reader keeps every step.
    EXPECT_EQ(model.reader()->steps().size(), 15);

    // Tasks appear: every task is shown and nothing is earlier.
    QJsonArray creations;
    // 14 is more than the 12 rows that plain steps are cut to, so this shows the limit doesn't
    // apply to tasks.
    for (int i = 1; i <= 14; ++i) creations.append(toolUse(QStringLiteral("c%1").arg(i), "TaskCreate", {{"subject", QStringLiteral("Task %1").arg(i)}}));
    append(s.path, assistant(creations, at(2)));
    QJsonArray results;
    for (int i = 1; i <= 14; ++i) results.append(result(QStringLiteral("c%1").arg(i)));
    append(s.path, user(results, at(3)));
    // A tick reads what was appended before it returns, so the checks can follow without waiting.
    // Both lines, the creations and their results, are picked up by this one tick.
    model.onTick();
    EXPECT_TRUE(model.tasks());
    EXPECT_EQ(model.earlier(), 0);
    EXPECT_EQ(model.rows().size(), 14);
    EXPECT_EQ(model.rows().first().title, QStringLiteral("Task 1"));
}

TEST(StatusModel, WorkSilentForMoreThanFiveMinutesIsShownStopped)
{
    const StatusSession s = sessionStatusModel("quiet");
    // Two calls start together and just "b" gets a result, one second later. That result is the
    // last line of the transcript, so silence is counted from at(1).
    append(s.path, user("Build it", at(0)) + assistant({toolUse("a", "Bash", {{"command", "make"}}),
                                                        toolUse("b", "Read", {{"file_path", "/x/y"}})}, at(0)));
    append(s.path, user(QJsonArray{result("b")}, at(1)));
    struct Case {
        int secondsLater;
        State shown;
    };
    for (const Case& c : {Case{300, State::working}, Case{301, State::stopped}}) {
        SCOPED_TRACE(c.secondsLater);
        // The clock stands at 1 + 300 = 301 for the first case, exactly five minutes of silence
        // and still working. One second more and the open step shows as stopped.
        FakeClock clock(at(1 + c.secondsLater));
        StatusModel model;
        model.watch(s);
        waitReady(model);
        ASSERT_EQ(model.rows().size(), 2);
        // A stopped row ends at the time of the last line, at(1), and not at the moment the
        // silence was noticed.
        const std::optional<QDateTime> ended = c.shown == State::stopped ? std::optional(at(1)) : std::nullopt;
        EXPECT_EQ(model.rows()[0], (StatusRow{"a", "Run make", c.shown, at(0), ended}));
        EXPECT_EQ(model.rows()[1], (StatusRow{"b", "Read y", State::done, at(0), at(1)}));
        EXPECT_EQ(model.reader()->steps()[0].state, State::working);  // only what is shown changes
    }

    // A fresh line: working again.
    FakeClock clock(at(400));
    // A new model at 400 has seen nothing for 399 seconds, so it starts out stopped before the
    // next line arrives.
    StatusModel model;
    model.watch(s);
    waitReady(model);
    ASSERT_EQ(model.rows()[0].state, State::stopped);
    // This line has nothing to do with the open call; its time alone shows life. The silence
    // shrinks to 400 - 399 = 1 second and the row loses its end again.
    append(s.path, line({{"type", "progress"}}, at(399)));
    model.onTick();
    EXPECT_EQ(model.rows()[0], (StatusRow{"a", "Run make", State::working, at(0), std::nullopt}));
}

TEST(StatusModel, IdleTicksOnlyAdvanceTheTick)
{
    FakeClock clock(at(5));
    const StatusSession s = sessionStatusModel("idle");
    append(s.path, user("Go", at(0)) + assistant({toolUse("a", "Bash", {{"command", "make"}})}, at(1)));
    StatusModel model;
    model.watch(s);
    ASSERT_TRUE(model.timer());
    EXPECT_TRUE(model.timer()->isActive());
    EXPECT_EQ(model.timer()->interval(), 1000);
    // Before the first read is back a tick does nothing at all.
    EXPECT_FALSE(model.ready());
    // The event loop hasn't run since watch was called, so the first read can't have been handed
    // over yet, however fast it was.
    model.onTick();
    EXPECT_EQ(model.tick(), 0);
    waitReady(model);
    ASSERT_EQ(rowIds(model.rows()), QStringList{"a"});

    // The spies start after the first read, so its own signals aren't counted.
    QSignalSpy rows(&model, &StatusModel::rowsChanged);
    QSignalSpy ask(&model, &StatusModel::askChanged);
    QSignalSpy tasks(&model, &StatusModel::tasksChanged);
    QSignalSpy earlier(&model, &StatusModel::earlierChanged);
    QSignalSpy ticks(&model, &StatusModel::tickChanged);
    // Calling the slot directly, without running events, keeps the real one-second timer from
    // adding ticks to the count.
    for (int i = 0; i < 3; ++i) model.onTick();
    EXPECT_EQ(model.tick(), 3);
    EXPECT_EQ(ticks.count(), 3);
    // Half a line is nothing new either.
    const QByteArray next = assistant({toolUse("b", "Read", {{"file_path", "/f"}})}, at(2));
    // The first 15 bytes hold no line end. The reader has to keep them back until the rest comes,
    // and neither drop them nor read them as a broken line.
    append(s.path, next.left(15));
    model.onTick();
    EXPECT_EQ(model.tick(), 4);
    EXPECT_EQ(rows.count() + ask.count() + tasks.count() + earlier.count(), 0);

    append(s.path, next.mid(15));
    model.onTick();
    // A tick that brings new rows publishes them and leaves the counter alone, so it stays at 4
    // from the idle ticks.
    EXPECT_EQ(model.tick(), 4);
    EXPECT_EQ(rowIds(model.rows()), (QStringList{"a", "b"}));
    EXPECT_EQ(rows.count(), 1);

    model.stop();
    // Stopping gives up the timer itself and doesn't just pause it, so code that uses timer() has
    // to expect null.
    EXPECT_FALSE(model.timer());
}

TEST(StatusModel, SessionChosenDuringTheFirstReadDropsTheOldResult)
{
    FakeClock clock(at(10));
    const StatusSession old = sessionStatusModel("old");
    const StatusSession chosen = sessionStatusModel("chosen");
    QByteArray big;
    // 2000 lines make the old read long, so it is likely to be still running when the second
    // session is chosen.
    for (int i = 0; i < 2000; ++i) big += assistant({toolUse(QStringLiteral("o%1").arg(i), "Read", {{"file_path", "/old"}})}, at(1));
    append(old.path, user("Old request", at(0)) + big);
    append(chosen.path, user("New request", at(0)) + assistant({toolUse("n1", "Glob", {{"pattern", "*"}})}, at(1)));

    StatusModel model;
    QList<QStringList> published;
    // Connected before the first watch, so it records every publication, including one that a
    // later one would cover up.
    QObject::connect(&model, &StatusModel::rowsChanged, [&] { published << rowIds(model.rows()); });
    model.watch(old);
    model.watch(chosen);  // before the old read can come back to the main thread
    waitReady(model);
    // Let every first read finish and hand back whatever it would.
    QThreadPool::globalInstance()->waitForDone();
    // Results are handed over as events on this thread, so waiting for the pool isn't enough: a
    // late one would show up just here.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.session(), chosen);
    EXPECT_EQ(model.ask(), QStringLiteral("New request"));
    EXPECT_EQ(rowIds(model.rows()), QStringList{"n1"});
    // Exactly one publication is allowed: no rows of the old session, not even for a moment, and
    // no empty list in between.
    EXPECT_EQ(published, (QList<QStringList>{{"n1"}}));
}

TEST(StatusModel, FrontSessionIsTheTitleInTheWindowsTopStrip)
{
    // Newest first, so "new" is the answer whenever no title is found. Two sessions share the
    // title "Refactor", and the one earlier in the list wins.
    const QList<StatusSession> sessions{
        {"new", "Fix login", "/t/new.jsonl", "3"},
        {"twin-newer", "Refactor", "/t/tn.jsonl", "2"},
        {"twin-older", "Refactor", "/t/to.jsonl", "1"},
        {"left", "Sidebar only", "/t/l.jsonl", "0"},
    };
    struct Text {
        QString value;
        QPoint at;  // relative to the window
        int role = Accessibility::roleLabel;
    };
    struct Case {
        const char* name;
        bool window;
        QList<Text> texts;
        QString expected;
    };
    // The strip's edges are exact: x has to be greater than 250 and y less than 70, both from the
    // window's corner. So 250 and 70 are out, while 251 and 69 are in. The last case shows that
    // text outside the strip is skipped and the search goes on, even if it is a session's title.
    const std::vector<Case> cases{
        {"no window", false, {}, "new"},
        {"title in the top strip", true, {{"Refactor", {300, 20}}}, "twin-newer"},
        {"title left of the strip", true, {{"Sidebar only", {250, 20}}}, "new"},
        {"title too far down", true, {{"Sidebar only", {400, 70}}}, "new"},
        {"just inside", true, {{"Sidebar only", {251, 69}}}, "left"},
        {"not static text", true, {{"Sidebar only", {400, 10}, Accessibility::rolePushButton}}, "new"},
        {"not a session title", true, {{"Something else", {400, 10}}}, "new"},
        {"sidebar first, strip later", true, {{"Refactor", {10, 300}}, {"Sidebar only", {400, 10}}}, "left"},
    };
    constexpr qint64 claude = 4242;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAccessibility access;
        const QString app = access.addApp(claude);
        // A window away from the screen's corner shows that positions are taken relative to it:
        // the text at 251, 69 sits at 1251, 569 on the screen.
        const QPoint origin(1000, 500);
        if (c.window) {
            const QString window = access.add(app, {.role = Accessibility::roleFrame,
                                                    .states = Accessibility::bit(Accessibility::stateActive),
                                                    .frame = QRect(origin, QSize(900, 700))});
            // Texts sit two levels down, as a real window nests them.
            const QString group = access.add(window, {});
            for (const auto& t : c.texts)
                access.add(group, {.role = t.role, .name = t.value, .text = t.value, .frame = QRect(origin + t.at, QSize(80, 16))});
        }
        const auto front = frontIn(sessions, claude, access);
        ASSERT_TRUE(front.has_value());
        EXPECT_EQ(front->id, c.expected);
        // Just the given process is looked at, once, and with a short timeout so that an app that
        // doesn't respond can't hold up the answer for long.
        EXPECT_EQ(access.asked(), QList<qint64>{claude});
        EXPECT_EQ(access.lastTimeoutMs(), 500);
    }
}

TEST(StatusModel, FrontSessionWalkBreadthFirstAndStopsAfter2500Elements)
{
    const QList<StatusSession> sessions{{"new", "Newest", "/n", "2"}, {"shown", "Shown", "/s", "1"}};
    // Sets the text but no name, so the title must be found through the text alone. At 400, 10 it
    // lies inside the strip.
    const auto text = [](const QString& value) {
        return FakeAccessibility::Node{.role = Accessibility::roleLabel, .text = value, .frame = QRect(400, 10, 80, 16)};
    };
    // A window without a frame counts as at 0, 0.
    for (const int filler : {2499, 2500}) {
        SCOPED_TRACE(filler);
        FakeAccessibility access;
        const QString app = access.addApp(7);
        const QString window = access.add(app, {.role = Accessibility::roleFrame});
        // A deep chain first in the tree: breadth first still reaches the wide level before it ends.
        const QString deep = access.add(window, {});
        // Going depth first would meet this title third and answer "new". That is why the case
        // with 2499 expects "shown".
        access.add(deep, text("Newest"));
        // The window and the deep node already count as two, hence filler - 2. With 2499 the title
        // below is element 2500, the last one looked at; with 2500 it is element 2501, and the
        // newest session is the answer.
        for (int i = 0; i < filler - 2; ++i)
            access.add(window, {.role = Accessibility::rolePushButton, .text = QStringLiteral("x"), .frame = QRect(0, 0, 1, 1)});
        // The window, then its children: the title is element filler + 1, the deep text after it.
        access.add(window, text("Shown"));
        // Taken after the tree is built, so that just the lookups of the search itself are
        // counted.
        const int before = access.looked();
        const auto front = frontIn(sessions, 7, access);
        ASSERT_TRUE(front.has_value());
        EXPECT_EQ(front->id, filler == 2499 ? QStringLiteral("shown") : QStringLiteral("new"));
        EXPECT_LE(access.looked() - before, 2500 + 1);  // the walk, and the window picked first
    }
}
