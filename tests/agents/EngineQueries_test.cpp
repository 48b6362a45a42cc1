/*
 * Runs EngineQueries against a scripted engine and checks what goes out (arguments and
 * environment) and what comes back through the callbacks. The helpers turn the asynchronous
 * requests into plain function calls: they start one, run the event loop until its callback has
 * fired, and return what it got. A test scripts the answer of a subcommand first, then makes the
 * request, then looks at the recorded calls or the log. The last two tests start no process and
 * hand JSON directly to Plugin and DraftReply.
 */
#include "agents/DraftReply.h"
#include "agents/EngineQueries.h"
#include "agents/Vesk.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "EngineTest.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace EngineTest;
using RunRecord = ::Run;

namespace {

RunRecord meeting(const QString& id)
{
    RunRecord r;
    r.id = id;
    r.status = "done";
    r.kind = "board";
    return r;
}

// `text` and `status` go together: with status 0 the text is standard output, with a failing exit
// it is standard error, and with -1 the engine did not start and the text says why.
struct Decision {
    bool called = false;
    QString text;
    int status = 0;
};

Decision decide(EngineQueries& queries, const QString& text, const RunRecord& board)
{
    Decision d;
    queries.decide(text, board, [&d](const QString& t, int status) {
        d.called = true;
        d.text = t;
        d.status = status;
    });
    // qWaitFor tests the condition before it waits, so a callback that fires inside the request
    // itself works too. The 60000 ms are an upper bound, not a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.called; }, 60000));
    return d;
}

// `called` tells a request that got no callback from one that was answered with nothing, as both
// leave `reply` empty.
struct Draft {
    bool called = false;
    std::optional<QJsonObject> reply;
};

Draft draft(EngineQueries& queries, const QString& goal)
{
    Draft d;
    queries.draftMission(goal, [&d](const std::optional<QJsonObject>& reply) {
        d.called = true;
        d.reply = reply;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.called; }, 60000));
    return d;
}

// Loads the packs and waits until the child is done with.
void load(EngineQueries& queries)
{
    bool loaded = false;
    queries.loadPlugins([&loaded] { loaded = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded; }, 60000));
}

// The second pack has an empty "skills" list, which is valid; a missing "skills" is what spoils a
// list.
const char* packs = R"([
  {"name": "research", "title": "Research", "description": "Digs into sources.", "skills": ["search", "summarize"]},
  {"name": "writing", "title": "Writing", "description": "Drafts texts.", "skills": []}
])";

}  // namespace

TEST(EngineQueries, DecideHandsOverTheOutputOrTheError)
{
    EngineRoot root;
    EngineQueries queries(root.path(), [](EngineLauncher::ClaudeAnswer then) { then(QStringLiteral("/opt/claude")); });
    // An array scripts one answer per call, in order: the first decision gets exit 0, the second
    // exit 2.
    root.script("decide", QJsonArray{QJsonObject{{"stdout", "D1: yes"}, {"stderr", "noise"}},
                                     QJsonObject{{"stdout", "half"}, {"stderr", "no such meeting"}, {"exit", 2}}});
    // The text starts with dashes and holds a space, and still has to arrive as one unchanged
    // argument.
    const Decision yes = decide(queries, "--D1 yes", meeting("20260310-090000"));
    EXPECT_EQ(yes.text, "D1: yes");
    EXPECT_EQ(yes.status, 0);
    // Taken before the second decision, which would otherwise be the last call recorded.
    const QJsonObject call = root.calls().last();
    EXPECT_EQ(argsOf(call), QStringList({"decide", "20260310-090000", "--D1 yes"}));
    // PATH, and no claude for a decision.
    EXPECT_EQ(call.value("env").toObject().value("PATH").toString(), Vesk::path());
    EXPECT_FALSE(call.value("env").toObject().contains("VESK_CLAUDE"));
    const Decision no = decide(queries, "D1 no", meeting("20260310-090000"));
    // After a failing exit the text comes from standard error, and the "half" already printed to
    // standard output is dropped.
    EXPECT_EQ(no.text, "no such meeting");
    EXPECT_EQ(no.status, 2);
    // No log line for a decision that ran.
    EXPECT_FALSE(TestHome::readLog().contains("vesk decide"));
}

TEST(EngineQueries, DecideWithoutAnEngineStillAnswers)
{
    EngineQueries queries(TestHome::path() + "/no-engine", {});
    const Decision d = decide(queries, "D1 yes", meeting("20260310-090000"));
    EXPECT_TRUE(d.text.startsWith("vesk failed to start: ")) << d.text.toStdString();
    EXPECT_EQ(d.status, -1);
    EXPECT_TRUE(TestHome::readLog().contains(" vesk failed to start: "));
}

TEST(EngineQueries, DraftMissionGivesTheObjectOrNothing)
{
    EngineRoot root;
    Defaults::shared().setText("model.agents", "opus");
    EngineQueries queries(root.path(), [](EngineLauncher::ClaudeAnswer then) { then(QStringLiteral("/opt/claude")); });
    const QJsonObject object{{"title", "Morning News"}, {"schedule", "daily08"}};
    // Valid JSON is not enough for a reply: an array and a number parse well but count as nothing,
    // like cut-off or empty output.
    struct Case {
        QJsonObject answer;
        std::optional<QJsonObject> reply;
    } cases[] = {
        {{{"stdout", QString::fromUtf8(QJsonDocument(object).toJson())}}, object},
        // The exit status is not looked at.
        {{{"stdout", QString::fromUtf8(QJsonDocument(object).toJson())}, {"exit", 1}}, object},
        {{{"stdout", "[1, 2]"}}, std::nullopt},
        {{{"stdout", "42"}}, std::nullopt},
        {{{"stdout", "{\"title\": "}}, std::nullopt},
        {{{"stdout", ""}}, std::nullopt},
        {{{"stdoutBase64", "/4B7fQ=="}}, std::nullopt},  // not UTF-8
    };
    for (const auto& c : cases) {
        root.script("draft-mission", c.answer);
        EXPECT_EQ(draft(queries, "Watch the news").reply, c.reply) << QJsonDocument(c.answer).toJson().toStdString();
    }
    const QJsonObject call = root.calls().last();
    EXPECT_EQ(argsOf(call), QStringList({"draft-mission", "Watch the news", "--model", "opus"}));
    EXPECT_EQ(call.value("env").toObject().value("PATH").toString(), Vesk::path());
    EXPECT_EQ(call.value("env").toObject().value("VESK_CLAUDE").toString(), "/opt/claude");

    // No claude found: no VESK_CLAUDE; no engine: nothing, at once.
    EngineQueries noClaude(root.path(), [](EngineLauncher::ClaudeAnswer then) { then(std::nullopt); });
    draft(noClaude, "Goal");
    EXPECT_FALSE(root.calls().last().value("env").toObject().contains("VESK_CLAUDE"));
    EngineQueries nowhere(TestHome::path() + "/no-engine", {});
    EXPECT_FALSE(draft(nowhere, "Goal").reply);
}

TEST(EngineQueries, ADraftThatTakesTooLongIsAFailure)
{
    EngineRoot root;
    EngineQueries queries(root.path(), {});
    queries.setLimitsForTesting(200);
    // "{}" is an object and would do as a reply if it arrived in time, so it is the limit that
    // leaves the reply empty.
    root.script("draft-mission", QJsonObject{{"stdout", "{}"}, {"delay", 60}});
    EXPECT_FALSE(draft(queries, "Goal").reply);
    EXPECT_TRUE(TestHome::readLog().contains(" vesk draft-mission timed out\n"));
}

TEST(EngineQueries, PluginsArePublishedWholeOrEmpty)
{
    EngineRoot root;
    EngineQueries queries(root.path(), [](EngineLauncher::ClaudeAnswer then) { then(QStringLiteral("/opt/claude")); });
    // The spy has to exist before the first load, or that load's signal would go uncounted.
    QSignalSpy changed(&queries, &EngineQueries::pluginsChanged);
    root.script("plugins", QJsonObject{{"stdout", packs}});
    load(queries);
    ASSERT_EQ(queries.plugins().size(), 2);
    EXPECT_EQ(queries.plugins().first(), (Plugin{"research", "Research", "Digs into sources.", {"search", "summarize"}}));
    EXPECT_EQ(changed.count(), 1);
    QJsonObject call;
    for (const QJsonObject& c : root.calls())
        if (c.value("args").toArray().first().toString() == "plugins") call = c;
    EXPECT_EQ(argsOf(call), QStringList({"plugins"}));
    EXPECT_EQ(call.value("env").toObject().value("PATH").toString(), Vesk::path());
    EXPECT_FALSE(call.value("env").toObject().contains("VESK_CLAUDE"));

    // The same list again: no change announced.
    load(queries);
    EXPECT_EQ(changed.count(), 1);

    // One element without "skills": the whole list is empty.
    root.script("plugins", QJsonObject{{"stdout", R"([{"name": "a", "title": "A", "description": "x", "skills": []},
                                                     {"name": "b", "title": "B", "description": "y"}])"}});
    // Element "a" is complete, yet it goes too: two plugins become none, which is one more change.
    load(queries);
    EXPECT_TRUE(queries.plugins().isEmpty());
    EXPECT_EQ(changed.count(), 2);

    // No engine: the list stays as it is.
    queries.setPlugins({Plugin{"keep", "Keep", "", {}}});
    EngineQueries nowhere(TestHome::path() + "/no-engine", {});
    // Starts with one plugin, so a failed load that cleared the list would show as size 0.
    nowhere.setPlugins(queries.plugins());
    load(nowhere);
    EXPECT_EQ(nowhere.plugins().size(), 1);
    EXPECT_TRUE(TestHome::readLog().contains(" vesk failed to start: "));
}

TEST(EngineQueries, PluginDecoding)
{
    const auto list = Plugin::decodeList(packs);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2);
    EXPECT_EQ(qHash(list->at(0)), qHash(Plugin{"research", "Research", "Digs into sources.", {"search", "summarize"}}));
    EXPECT_NE(list->at(0), (Plugin{"research", "Research", "Digs into sources.", {"search"}}));
    // In order: no array, an element that is no object, a skill that is no string, a name that is
    // no string, and text that is no JSON.
    for (const char* bad : {"{}", "[1]", R"([{"name": "a", "title": "A", "description": "x", "skills": [1]}])",
                            R"([{"name": 1, "title": "A", "description": "x", "skills": []}])", "nope"})
        EXPECT_FALSE(Plugin::decodeList(bad)) << bad;
    // An empty array is a valid list without plugins, not a failure.
    EXPECT_EQ(Plugin::decodeList("[]"), QList<Plugin>());
}

// Fields of the wrong type or with an unknown value do not spoil the reply, they fall back: the
// number 3 for "brief" becomes empty text, "heartbeat" becomes "orbit", and a "web" that is no
// list becomes an empty one.
TEST(EngineQueries, DraftReplyFields)
{
    const auto reply = DraftReply::from(QJsonDocument::fromJson(R"({
        "title": "Morning ____ news", "brief": 3, "kind": "heartbeat", "until": "it ships",
        "schedule": "daily08",
        "agents": [{"name": "lead", "reddit": ["news"], "hn": "ai", "web": "not a list"}]
    })").object());
    EXPECT_EQ(reply.title, "Morning ____ news");
    EXPECT_EQ(reply.brief, "");
    EXPECT_EQ(reply.kind, "orbit");
    EXPECT_EQ(reply.until, "it ships");
    EXPECT_EQ(reply.schedule, "daily08");
    ASSERT_EQ(reply.agents.size(), 1);
    EXPECT_EQ(reply.agents.first(), (DraftReply::Agent{"lead", {"news"}, "ai", {}}));
    EXPECT_TRUE(reply.hasBlanks());
    // One element that is no object makes the whole list count as missing.
    EXPECT_TRUE(DraftReply::from(QJsonObject{{"agents", QJsonArray{QJsonObject{{"name", "a"}}, "stray"}}}).agents.isEmpty());
    EXPECT_EQ(DraftReply::from(QJsonObject{{"kind", "watch"}}).kind, "watch");
    // Three underscores are no blank, while the four in the title above are.
    EXPECT_FALSE(DraftReply::from(QJsonObject{{"title", "A ___ gap"}}).hasBlanks());
    // Blanks are looked for inside the agents' lists as well, not just in the title.
    EXPECT_TRUE(DraftReply::from(QJsonObject{{"agents", QJsonArray{QJsonObject{{"web", QJsonArray{"site:_____"}}}}}}).hasBlanks());
}
