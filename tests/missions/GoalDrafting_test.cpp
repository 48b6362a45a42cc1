/*
 * Turns a goal written in plain words into a mission draft, tested at two levels.
 * GoalDrafting::draft() is called directly with JSON to pin down how replies are read, including
 * missing or mistyped fields. The later tests run start() against a scripted engine process and
 * wait on the event loop for its callback, which gets a draft or nothing. One request runs at a
 * time, and check() ends a run that has reached its time limit.
 */
#include "agents/AgentStore.h"
#include "missions/GoalDrafting.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime noonGoalDrafting(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

QDateTime todayGoalDrafting(int hour, int minute)
{
    return QDateTime(noonGoalDrafting.date(), QTime(hour, minute), Qt::LocalTime);
}

// Skips the engine and reads the reply text directly. Text that is not a JSON object becomes an
// empty one, which yields the defaults.
MissionDraft drafted(const char* json, const QString& goal = QStringLiteral("Watch the news"))
{
    return GoalDrafting::draft(QJsonDocument::fromJson(json).object(), goal);
}

QStringList names(const MissionDraft& d)
{
    QStringList out;
    for (const MissionDraft::Satellite& s : d.satellites) out << s.name;
    return out;
}

// The stand-in engine behind a store whose claude lookup finds nothing at once.
struct Engine {
    // The order of these members matters: the store is built from root's path and drafting from
    // the store, and they are destroyed in reverse.
    EngineRoot root;
    AgentStore store{TestHome::dataFolder(), root.path()};
    GoalDrafting drafting{store};
    bool called = false;
    std::optional<MissionDraft> result;

    Engine() { store.claude().setSearch({{}, {}, 5000}); }
    // The destructor's body runs before the members are destroyed, so root is still there while
    // its child processes finish.
    ~Engine() { EXPECT_TRUE(root.waitUntilDone()); }

    // Returns whether the request was accepted. The callback writes into this object, so an Engine
    // has to outlive the run it starts.
    bool start(const QString& goal)
    {
        return drafting.start(goal, [this](const std::optional<MissionDraft>& draft) {
            EXPECT_FALSE(called);  // once only
            called = true;
            result = draft;
        });
    }
    // Runs the event loop so the reply can arrive, and returns as soon as it does; false means 30
    // seconds passed without one.
    bool waitForReply() { return QTest::qWaitFor([this] { return called; }, 30000); }
};

}  // namespace

TEST(GoalDrafting, RepliesAreReadLeniently)
{
    FakeClock clock(noonGoalDrafting);
    // An unknown kind becomes "orbit", and a missing schedule becomes row 5, every day at 08:00.
    MissionDraft d = drafted(R"({"kind": "heartbeat"})");
    EXPECT_EQ(d.templateId, "goal");
    EXPECT_EQ(d.kind, "orbit");
    EXPECT_EQ(d.title, "");
    EXPECT_EQ(d.brief, "Watch the news");  // no brief: the goal as sent
    EXPECT_EQ(d.schedule, 5);
    EXPECT_EQ(d.time, todayGoalDrafting(8, 0));
    ASSERT_EQ(d.satellites.size(), 1);
    MissionDraft::Satellite empty;
    // Row ids are unique, so the id is copied over to compare the remaining fields with an empty
    // agent.
    empty.id = d.satellites.first().id;
    EXPECT_EQ(d.satellites.first(), empty);
    EXPECT_TRUE(d.blanks.isEmpty());

    // Lists are joined with a comma and a space to match the form's text fields. A value of the
    // wrong type is dropped whole: the second agent's reddit is a string instead of a list, and
    // its web list holds a number, so both end up empty, "x" included.
    d = drafted(R"({"title": "T", "brief": "", "kind": "watch", "until": "it ships", "schedule": "daily18",
                    "agents": [{"name": "reddit", "reddit": ["ClaudeAI", "LocalLLaMA"], "hn": "ai", "web": ["a", "b"]},
                               {"name": "web", "reddit": "ClaudeAI", "web": ["x", 3]}]})");
    EXPECT_EQ(d.title, "T");
    EXPECT_EQ(d.brief, "");  // a brief that is there, even empty, is kept
    EXPECT_EQ(d.kind, "watch");
    EXPECT_EQ(d.until, "it ships");
    EXPECT_EQ(d.time, todayGoalDrafting(18, 0));
    EXPECT_EQ(names(d), (QStringList{"reddit", "web"}));
    EXPECT_EQ(d.satellites[0].reddit, "ClaudeAI, LocalLLaMA");
    EXPECT_EQ(d.satellites[0].hn, "ai");
    EXPECT_EQ(d.satellites[0].web, "a, b");
    EXPECT_EQ(d.satellites[1].reddit, "");
    EXPECT_EQ(d.satellites[1].web, "");
    EXPECT_NE(d.satellites[0].id, d.satellites[1].id);

    // One agent goes unnamed; agents that are not all objects count as none.
    EXPECT_EQ(names(drafted(R"({"agents": [{"name": "Scout", "hn": "x"}]})")), QStringList{""});
    EXPECT_EQ(drafted(R"({"agents": [{"name": "Scout", "hn": "x"}]})").satellites.first().hn, "x");
    // A single bad entry discards the two good ones, leaving one empty agent, as in a new draft.
    EXPECT_EQ(names(drafted(R"({"agents": [{"name": "a"}, {"name": "b"}, 7]})")), QStringList{""});
    EXPECT_EQ(names(drafted(R"({"agents": {"name": "a"}})")), QStringList{""});
    EXPECT_EQ(drafted(R"({"kind": "task", "title": 5})").kind, "task");
    EXPECT_EQ(drafted(R"({"kind": "task", "title": 5})").title, "");
}

TEST(GoalDrafting, ScheduleWords)
{
    FakeClock clock(noonGoalDrafting);
    // Words are matched with case: "Daily18" is not recognised and falls back to row 5 at 08:00
    // instead of 18:00. "weekly" has no match either and gets the same default.
    const QList<std::tuple<const char*, int, QDateTime>> cases{
        {"off", 0, todayGoalDrafting(8, 0)},     {"15m", 1, todayGoalDrafting(8, 0)},     {"30m", 2, todayGoalDrafting(8, 0)},
        {"1h", 3, todayGoalDrafting(8, 0)},      {"4h", 4, todayGoalDrafting(8, 0)},      {"daily08", 5, todayGoalDrafting(8, 0)},
        {"daily18", 5, todayGoalDrafting(18, 0)}, {"DAILY08", 5, todayGoalDrafting(8, 0)}, {"Daily18", 5, todayGoalDrafting(8, 0)},
        {"weekly", 5, todayGoalDrafting(8, 0)},
    };
    for (const auto& [word, row, time] : cases) {
        const MissionDraft d = GoalDrafting::draft(QJsonObject{{"schedule", word}}, "g");
        EXPECT_EQ(d.schedule, row) << word;
        EXPECT_EQ(d.time, time) << word;
    }
    // A number is not taken as a row: 4 gives the default row 5, not "Every 4 hours".
    EXPECT_EQ(GoalDrafting::draft(QJsonObject{{"schedule", 4}}, "g").schedule, 5);
}

TEST(GoalDrafting, GapsBecomeTheDetailBlank)
{
    // Runs of four or more underscores count as gaps, however long, while three are left as text.
    // All gaps share one "detail" blank, so a single answer fills every one of them.
    MissionDraft d = drafted(R"({"brief": "Price of ____ below ________, not ___.",
                                 "agents": [{"name": "a____", "web": ["x"]}, {"name": "b"}]})");
    EXPECT_EQ(d.brief, "Price of {detail} below {detail}, not ___.");
    ASSERT_EQ(d.blanks.size(), 1);
    EXPECT_EQ(d.blanks.first(), (MissionDraft::Blank{"detail", "Fill in",
                                                     "what only you know (a product, a number, a link)", ""}));
    EXPECT_EQ(d.satellites.first().name, "a____");  // names are neither searched nor changed
    EXPECT_TRUE(d.missingBlanks());

    d = drafted(R"({"title": "A ___ gap", "agents": [{"name": "x_____"}, {"name": "y", "web": ["site:_____", "b"]}]})");
    EXPECT_EQ(d.title, "A ___ gap");
    // A gap is also replaced inside a longer entry, before the list is joined.
    EXPECT_EQ(d.satellites[1].web, "site:{detail}, b");
    EXPECT_EQ(d.blanks.size(), 1);

    // Three underscores in a title and a longer run in a name are both passed over, so no blank is
    // added.
    EXPECT_TRUE(drafted(R"({"title": "A ___ gap", "agents": [{"name": "x_____"}, {"name": "y"}]})").blanks.isEmpty());

    // Filled in, the blank reaches the saved mission.
    d = drafted(R"({"title": "Watch ____", "agents": [{"name": "only", "web": ["____ price"]}]})");
    // The spaces check that the value is trimmed before it replaces the mark in the title and the
    // search.
    d.blanks.first().value = " kettle ";
    EXPECT_FALSE(d.missingBlanks());
    EXPECT_EQ(d.mission().title, "Watch kettle");
    EXPECT_EQ(d.mission().sources.web, QStringList{"kettle price"});
}

TEST(GoalDrafting, WhenItCanStart)
{
    // Only spaces and tabs are stripped from the ends. Trimming from the right stops at the
    // newline, which is therefore still sent.
    EXPECT_EQ(GoalDrafting::sent("  \tWatch the news\n \t"), "Watch the news\n");
    EXPECT_FALSE(GoalDrafting::canDraft(" \t ", false));
    EXPECT_FALSE(GoalDrafting::canDraft("news", true));
    EXPECT_TRUE(GoalDrafting::canDraft(" news ", false));
    EXPECT_EQ(GoalDrafting::errorText(), "Couldn't draft that. Try saying it another way, or start from a shape below.");
}

TEST(GoalDrafting, TheEngineDraftsFromTheTrimmedGoal)
{
    Engine e;
    e.root.script("draft-mission", QJsonObject{{"stdout", R"({"title": "Price of ____", "kind": "watch",
        "until": "it drops below ____", "schedule": "4h",
        "agents": [{"name": "shop", "web": ["____ price"]}]})"}});
    // Counts changes of the drafting state. The two expected are the start and the end of the
    // accepted run, so the refused requests must not emit any.
    QSignalSpy changed(&e.drafting, &GoalDrafting::draftingChanged);
    EXPECT_FALSE(e.start(" \t "));
    EXPECT_TRUE(e.start("  Tell me when it gets cheap\t"));
    EXPECT_TRUE(e.drafting.drafting());
    EXPECT_FALSE(e.start("a second request"));  // one at a time
    ASSERT_TRUE(e.waitForReply());
    EXPECT_FALSE(e.drafting.drafting());
    EXPECT_EQ(changed.count(), 2);

    ASSERT_EQ(e.root.callArgs().size(), 1);
    // Only the first two arguments are compared, leaving any that follow free to change.
    EXPECT_EQ(e.root.callArgs().first().mid(0, 2), (QStringList{"draft-mission", "Tell me when it gets cheap"}));
    ASSERT_TRUE(e.result);
    EXPECT_EQ(e.result->title, "Price of {detail}");
    EXPECT_EQ(e.result->until, "it drops below {detail}");
    // The scripted reply has no brief, so the trimmed goal takes its place.
    EXPECT_EQ(e.result->brief, "Tell me when it gets cheap");
    EXPECT_EQ(e.result->schedule, 4);
    // An agent that is alone loses its name, so "shop" does not reach the draft.
    EXPECT_EQ(e.result->satellites.first().name, "");
    EXPECT_EQ(e.result->satellites.first().web, "{detail} price");
    EXPECT_TRUE(e.result->missingBlanks());  // Create waits for the blank
}

TEST(GoalDrafting, NoObjectMeansNoDraft)
{
    // "[]" is valid JSON but not an object, so it fails just like empty or unreadable output.
    for (const char* out : {"[]", "", "not json"}) {
        Engine e;
        e.root.script("draft-mission", QJsonObject{{"stdout", out}});
        ASSERT_TRUE(e.start("news"));
        ASSERT_TRUE(e.waitForReply());
        EXPECT_FALSE(e.result) << out;
        EXPECT_FALSE(e.drafting.drafting());
    }
}

TEST(GoalDrafting, AnEngineThatCannotStartAnswersAtOnce)
{
    AgentStore store(TestHome::dataFolder(), TestHome::path() + "/no-engine");
    store.claude().setSearch({{}, {}, 5000});
    GoalDrafting drafting(store);
    bool called = false;
    // start() still accepts the request; the failure is reported through the callback with no
    // draft. The wait below works whether that call comes during start() or later.
    ASSERT_TRUE(drafting.start("news", [&](const std::optional<MissionDraft>& d) {
        called = true;
        EXPECT_FALSE(d);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return called; }, 30000));
    EXPECT_FALSE(drafting.drafting());
}

TEST(GoalDrafting, ARunThatNeverEndsIsStoppedAfterFiveMinutes)
{
    FakeClock clock(noonGoalDrafting);
    Engine e;
    e.root.script("draft-mission", QJsonObject{{"delay", 3600}, {"stdout", R"({"title": "late"})"}});
    ASSERT_TRUE(e.start("news"));
    // Waits until the engine has really been called, so there is a running child for the time
    // limit to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.root.callArgs().size() == 1; }, 30000));

    // Tests both sides of the limit: one second short leaves the run alone, and reaching it
    // exactly ends the run with no draft. Calling check() directly spares the test a real wait.
    clock.advance(GoalDrafting::limitSeconds - 1);
    e.drafting.check();
    EXPECT_TRUE(e.drafting.drafting());
    EXPECT_FALSE(e.called);

    clock.advance(1);
    e.drafting.check();
    EXPECT_TRUE(e.called);
    EXPECT_FALSE(e.result);
    EXPECT_FALSE(e.drafting.drafting());
    // The child was stopped, not left to answer an hour later.
    EXPECT_TRUE(e.root.waitUntilDone());
    // The callback expects this to be false each time, so it is cleared before the second request.
    e.called = false;
    EXPECT_TRUE(e.start("again"));  // the next request can go
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.root.callArgs().size() == 2; }, 30000));
    // The clock already stands a full limit past the first start. The second run surviving this
    // check shows that its time is counted from its own start.
    e.drafting.check();
    EXPECT_TRUE(e.drafting.drafting());
    clock.advance(GoalDrafting::limitSeconds);
    e.drafting.check();
    EXPECT_FALSE(e.drafting.drafting());
}
