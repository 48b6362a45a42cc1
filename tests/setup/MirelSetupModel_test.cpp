/*
 * Exercises the setup model's whole course: a bot token copied or typed, the name and look, and a
 * goal that the engine drafts and the model starts as a mission. Tests that need a live model
 * build a Wizard, which joins it to a fake clock and clipboard, a scripted engine, a store on the
 * test's data folder and a bridge double. A token check stays open until the test calls answer(),
 * and clipboard changes are looked at when the test calls tick(), so the test sets the order of
 * events. Drafting is a real wait on the scripted engine, through draftDone(). Defaults are shared
 * between tests, so a test that needs a key absent removes it first.
 */
#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "base/Json.h"
#include "platform/Defaults.h"
#include "setup/MirelSetupModel.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClipboard.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A fixed moment, so the time stamped by setLook() can be compared exactly.
const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
// The fewest digits the cases below see accepted; "1234" is refused.
const QString digits5 = QStringLiteral("12345");
// The shortest accepted tail, as 29 characters are refused. It holds an underscore and a hyphen to
// show that both are allowed.
const QString chars30 = QStringLiteral("AAAAAAAAAA_bbbbbbbbb-cccccccc9");  // 30
// Globals in one source file are initialised in the order they are written, so this has to stay
// below the two strings it joins.
const QString goodToken = digits5 + ":" + chars30;

// A bridge whose token checks the test answers by hand, and which keeps what it was told.
struct BridgeDouble {
    QStringList checked;
    // Open checks, oldest first. The model counts as checking until its entry here is called.
    QList<std::function<void(const std::optional<QString>&)>> pending;
    QStringList shared;

    // Both functions capture this object's address, so it must outlive the model and must not be
    // moved or copied once the bridge is handed out.
    MirelSetupModel::Bridge bridge()
    {
        return {[this](const QString& token, std::function<void(const std::optional<QString>&)> done) {
                    checked << token;
                    pending << std::move(done);
                },
                [this](const QString& text) { shared << text; }};
    }
    // The callback is taken off the list before it runs, so a check it might start would queue up
    // cleanly. There must be an open check, as takeFirst() needs a list that is not empty.
    void answer(const std::optional<QString>& bot) { pending.takeFirst()(bot); }
};

// The order of the members matters. They are destroyed from the bottom up, so the model goes
// first, while the store, bridge and clipboard still exist. The destructor's body runs before any
// of that, so the engine's runs are waited for with everything alive.
struct Wizard {
    FakeClock clock{noon};
    FakeClipboard clipboard;
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), root.path()};
    BridgeDouble telegram;
    std::unique_ptr<MirelSetupModel> model;

    Wizard() { store.claude().setSearch({{}, {}, 5000}); }
    ~Wizard() { EXPECT_TRUE(root.waitUntilDone()); }
    // Kept out of the constructor so that a test can fill the clipboard first, which the model
    // treats differently from a later copy.
    MirelSetupModel& make()
    {
        model = std::make_unique<MirelSetupModel>(store, telegram.bridge());
        return *model;
    }
    // The engine answers the drafting request with this reply.
    void drafts(const QJsonObject& reply)
    {
        root.script("draft-mission", QJsonObject{{"stdout", QString::fromUtf8(QJsonDocument(reply).toJson())}});
    }
    // False if the draft is still running after 30 seconds. makeDraft() returns before the engine
    // answers, so tests call this before reading draft().
    bool draftDone() { return QTest::qWaitFor([this] { return !model->drafting(); }, 30000); }
};

// The fixed goal text makes the fallback visible: a brief of "the goal" means that the reply had
// none.
MirelSetupModel::Drafted draftOf(const char* json)
{
    return MirelSetupModel::draftOf(QJsonDocument::fromJson(json).object(), QStringLiteral("the goal"));
}

}  // namespace

TEST(MirelSetupModel, TokensFromTheClipboardAndTyped)
{
    // The refused texts have four digits, a tail of 29 characters, a "!" at the end, or nothing at
    // all. The second accepted one has whitespace on both sides, which is cut before the check.
    struct Case {
        QString text;
        bool accepted;
    } cases[] = {
        {goodToken, true},
        {" \n" + goodToken + "\t\n", true},
        {"1234:" + chars30, false},
        {digits5 + ":" + chars30.left(29), false},
        {digits5 + ":" + chars30 + "!", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A new Wizard for each case, so that no earlier check or problem carries over.
        Wizard w;
        MirelSetupModel& m = w.make();
        // Copied after the model is made, because it ignores what was on the clipboard before
        // that.
        w.clipboard.copiedElsewhere(c.text);
        m.tick();
        // Taken from the clipboard only when it is a token; otherwise silently left.
        EXPECT_EQ(w.telegram.checked, c.accepted ? QStringList{goodToken} : QStringList()) << c.text.toStdString();
        EXPECT_EQ(m.problem(), std::nullopt) << c.text.toStdString();
        EXPECT_EQ(m.checking(), c.accepted) << c.text.toStdString();
        if (c.accepted) {
            EXPECT_EQ(m.token(), goodToken);
            continue;
        }
        // The same text typed by hand says why.
        m.setToken(c.text);
        // use() judges the form of the token itself, so a malformed one never reaches the bridge.
        m.use();
        EXPECT_EQ(m.problem(), MirelSetupModel::badTokenText()) << c.text.toStdString();
        EXPECT_TRUE(w.telegram.checked.isEmpty());
    }
}

TEST(MirelSetupModel, ATokenAlreadyOnTheClipboardIsNotTakenUntilCopiedAgain)
{
    Wizard w;
    w.clipboard.copiedElsewhere(goodToken);
    MirelSetupModel& m = w.make();
    m.tick();
    EXPECT_TRUE(w.telegram.checked.isEmpty());
    // The same text again: what counts is that a copy happened, not that the content differs.
    w.clipboard.copiedElsewhere(goodToken);
    m.tick();
    EXPECT_EQ(w.telegram.checked, QStringList{goodToken});
}

TEST(MirelSetupModel, ACheckEndsInABotOrTheRefusal)
{
    Wizard w;
    MirelSetupModel& m = w.make();
    m.setToken(goodToken);
    m.use();
    EXPECT_TRUE(m.checking());
    // An empty answer means the token was refused. That has its own text, apart from the one for a
    // token of the wrong form.
    w.telegram.answer(std::nullopt);
    EXPECT_FALSE(m.checking());
    EXPECT_EQ(m.problem(), MirelSetupModel::refusedText());
    EXPECT_EQ(m.bot(), std::nullopt);

    // A new check clears the line; a typed token keeps its spaces, the check gets it trimmed.
    m.setToken("  " + goodToken);
    m.use();
    EXPECT_EQ(m.problem(), std::nullopt);
    EXPECT_EQ(w.telegram.checked.last(), goodToken);
    w.telegram.answer(QStringLiteral("mirel_bot"));
    EXPECT_EQ(m.bot(), "mirel_bot");
    EXPECT_EQ(m.token(), "  " + goodToken);
}

TEST(MirelSetupModel, AClipboardChangeDuringACheckIsLookedAtAfterItAndNotOnceConnected)
{
    Wizard w;
    MirelSetupModel& m = w.make();
    m.setToken(goodToken);
    m.use();
    // Well formed and different from the first, so only the running check can hold it back.
    const QString second = "99999:" + chars30;
    w.clipboard.copiedElsewhere(second);
    // This tick must neither start a second check nor use up the change, or the tick after the
    // answer would find nothing to take.
    m.tick();
    EXPECT_EQ(w.telegram.checked.size(), 1);
    w.telegram.answer(std::nullopt);
    m.tick();
    // The refusal left the model free, so the waiting copy was taken and its own check is now
    // open.
    EXPECT_EQ(w.telegram.checked, (QStringList{goodToken, second}));

    // Connected: copies are ignored, however often.
    w.telegram.answer(QStringLiteral("b_bot"));
    w.clipboard.copiedElsewhere("77777:" + chars30);
    m.tick();
    m.tick();
    EXPECT_EQ(w.telegram.checked.size(), 2);
    EXPECT_EQ(m.bot(), "b_bot");
}

TEST(MirelSetupModel, TheWatchRunsOnlyWhileAsked)
{
    Wizard w;
    MirelSetupModel& m = w.make();
    EXPECT_FALSE(m.watching());
    m.watchClipboard();
    EXPECT_TRUE(m.watching());
    EXPECT_TRUE(QFile::exists(Mirel::avatarFile()));
    m.stopWatching();
    EXPECT_FALSE(m.watching());
}

TEST(MirelSetupModel, NameAndLookAreWrittenThrough)
{
    // The stored look is brought into the range 0 to 3: 99 becomes 3, -2 becomes 0, and 2 stays.
    struct Case {
        qint64 stored;
        int look;
    } cases[] = {{99, 3}, {-2, 0}, {2, 2}};
    for (const Case& c : cases) {
        Defaults::shared().set(Mirel::lookKey, c.stored);
        Wizard w;
        EXPECT_EQ(w.make().look(), c.look) << c.stored;
    }

    // The keys are cleared because the defaults outlive a Wizard; only then does their absence
    // after make() prove anything.
    Defaults::shared().remove(Mirel::nameKey);
    Defaults::shared().remove(Mirel::updatedKey);
    Wizard w;
    MirelSetupModel& m = w.make();
    // Making the model wrote nothing.
    EXPECT_FALSE(Defaults::shared().stored(Mirel::nameKey));
    EXPECT_FALSE(Defaults::shared().stored(Mirel::updatedKey));

    // Each state of typing is stored exactly as it is, with the trailing space of "Ada " and even
    // the empty text.
    for (const QString typed : {"A", "Ad", "Ada ", ""}) {
        m.setName(typed);
        EXPECT_EQ(Defaults::shared().get(Mirel::nameKey), typed);
    }
    // The stored name is now empty, and the name shown falls back to the standard one.
    EXPECT_EQ(Mirel::name(), "Mirel");
    EXPECT_FALSE(Defaults::shared().stored(Mirel::updatedKey));  // a rename would stamp it

    // Deleted first, so that finding the file afterwards proves setLook() wrote it.
    QFile::remove(Mirel::avatarFile());
    m.setLook(1);
    EXPECT_EQ(Defaults::shared().get(Mirel::lookKey), 1);
    EXPECT_EQ(Defaults::shared().get(Mirel::updatedKey), noon.toSecsSinceEpoch());
    EXPECT_TRUE(QFile::exists(Mirel::avatarFile()));
}

TEST(MirelSetupModel, RepliesBecomeTheFirstGoal)
{
    const QString needs = MirelSetupModel::needsDetailText(), cannot = MirelSetupModel::undraftableText();
    // Without a usable title nothing can be drafted; a number counts as no title. With a title, a
    // run of four underscores is a gap to be filled, whether in the title, the brief, an agent's
    // name or a web source, and the answer asks for more detail.
    struct Case {
        const char* reply;
        QString problem;
    } refused[] = {
        {"{}", cannot},
        {R"({"title": ""})", cannot},
        {R"({"title": 5, "kind": "task"})", cannot},
        {R"({"title": "Price of ____"})", needs},
        {R"({"title": "P", "brief": "below ____ euros"})", needs},
        {R"({"title": "P", "agents": [{"name": "shop", "web": ["https://a.b/____x"]}]})", needs},
        {R"({"title": "P", "agents": [{"name": "a____b"}, {"name": "c"}]})", needs},
    };
    for (const Case& c : refused) {
        const auto d = draftOf(c.reply);
        EXPECT_FALSE(d.mission) << c.reply;
        EXPECT_EQ(d.problem, c.problem) << c.reply;
    }
    // No reply at all reads the same as a reply that cannot be used.
    EXPECT_EQ(MirelSetupModel::draftOf(std::nullopt, "g").problem, cannot);
    // Three underscores are no gap.
    EXPECT_TRUE(draftOf(R"({"title": "A ___ b"})").mission);

    // A routine: any kind but a watch or a task, daily at eight.
    for (const char* reply : {R"({"title": "T", "kind": "heartbeat"})", R"({"title": "T"})"}) {
        const Mission m = *draftOf(reply).mission;
        EXPECT_EQ(m.kind, std::nullopt) << reply;
        ASSERT_TRUE(m.schedule);
        EXPECT_EQ(m.schedule->dailyAt, "08:00");
        EXPECT_EQ(m.schedule->everyHours, std::nullopt);
        EXPECT_EQ(m.brief, "the goal");  // no brief in the reply
        EXPECT_FALSE(m.watch);
    }
    Mission watch = *draftOf(R"({"title": "T", "kind": "watch", "brief": "b"})").mission;
    EXPECT_EQ(watch.kind, "watch");
    // A watch looks every four hours instead of daily. With no "until" in the reply the condition
    // is an empty text, not a missing watch.
    EXPECT_EQ(watch.schedule->everyHours, 4);
    ASSERT_TRUE(watch.watch);
    EXPECT_EQ(watch.watch->until, "");
    EXPECT_EQ(watch.brief, "b");
    EXPECT_EQ(draftOf(R"({"title": "T", "kind": "watch", "until": "it ships"})").mission->watch->until, "it ships");
    const Mission task = *draftOf(R"({"title": "T", "kind": "task"})").mission;
    // A task has no schedule, which is what whenOf() words as "once, now".
    EXPECT_EQ(task.schedule, std::nullopt);
    EXPECT_EQ(MirelSetupModel::whenOf(task), "once, now");

    // One agent: the mission's own sources. More: one satellite each.
    const Mission one = *draftOf(R"({"title": "T", "agents": [{"name": "x", "reddit": ["r/a"], "hn": "ai",
        "web": ["a.com"]}]})").mission;
    EXPECT_EQ(one.sources.reddit, QStringList{"r/a"});
    EXPECT_EQ(one.sources.hn, "ai");
    EXPECT_EQ(one.sources.web, QStringList{"a.com"});
    // The list is present but empty, which is not the same as having no list.
    EXPECT_TRUE(one.satellites && one.satellites->isEmpty());
    // With two agents the mission's own sources stay empty and each agent becomes a satellite. An
    // empty "hn" is dropped, and an agent without a name is called "source".
    const Mission two = *draftOf(R"({"title": "T", "agents": [{"name": "x", "hn": ""}, {"web": ["b.org"]}]})").mission;
    EXPECT_EQ(two.sources, Mission::Sources());
    ASSERT_EQ(two.satellites->size(), 2);
    EXPECT_EQ(two.satellites->at(0).name, "x");
    EXPECT_EQ(two.satellites->at(0).sources.hn, std::nullopt);
    EXPECT_EQ(two.satellites->at(1).name, "source");
    EXPECT_EQ(two.satellites->at(1).sources.web, QStringList{"b.org"});
    EXPECT_EQ(two.satellites->at(1).model, std::nullopt);
    // "agents" should be a list; a plain text there counts as no agents and does not spoil the
    // draft.
    const Mission none = *draftOf(R"({"title": "T", "agents": "x"})").mission;
    EXPECT_TRUE(none.satellites && none.satellites->isEmpty());
}

TEST(MirelSetupModel, AGoalIsDraftedStartedAndToldToTelegram)
{
    Wizard w;
    MirelSetupModel& m = w.make();
    // Only whitespace, so there is nothing to draft and the engine is not called.
    m.setGoal(" \t ");
    m.makeDraft();
    EXPECT_FALSE(m.drafting());
    EXPECT_TRUE(w.root.callArgs().isEmpty());

    w.drafts(QJsonObject{{"title", "Find a cafe"}, {"kind", "task"}});
    m.setGoal("  find a cafe ");
    m.makeDraft();
    EXPECT_TRUE(m.drafting());
    m.makeDraft();  // one at a time
    ASSERT_TRUE(w.draftDone());
    // One call in all, though makeDraft() ran three times: the blank goal and the press during
    // drafting added none.
    ASSERT_EQ(w.root.callArgs().size(), 1);
    // Only the command and the goal are compared, and the goal arrives trimmed.
    EXPECT_EQ(w.root.callArgs().first().mid(0, 2), (QStringList{"draft-mission", "find a cafe"}));
    ASSERT_TRUE(m.draft());
    EXPECT_EQ(m.draft()->kindLabel() + " · " + MirelSetupModel::whenOf(*m.draft()), "Task · once, now");
    EXPECT_EQ(m.draft()->brief, "find a cafe");

    // Cleared so that the start is tested without a stored setting for missions.
    Defaults::shared().remove(Feature(Feature::missions).key());
    m.startGoal();
    EXPECT_EQ(m.started(), "Find a cafe");
    EXPECT_EQ(m.goalProblem(), std::nullopt);
    EXPECT_TRUE(m.draft());
    EXPECT_EQ(Defaults::shared().boolean("labs.topics"), true);
    // The folder name comes from the title: "Find a cafe" gives mission-find-a-cafe. The fallbacks
    // turn a missing or broken file into a failed comparison.
    EXPECT_EQ(Json::parseObject(Files::read(w.data.agentDir("mission-find-a-cafe") + "/mission.json").value_or(""))
                  .value_or(QJsonObject())
                  .value("title"),
              "Find a cafe");
    EXPECT_EQ(w.telegram.shared,
              QStringList{"Your first goal is set: Find a cafe, once, now. I'll send what I find here."});
    // The start goes on in the engine after startGoal() returns. With the drafting call that makes
    // three, and the new mission is initialised before it is pulled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.root.callArgs().size() >= 3; }, 30000));
    EXPECT_EQ(w.root.callArgs().at(1).mid(0, 2), (QStringList{"mission-init", "mission-find-a-cafe"}));
    EXPECT_EQ(w.root.callArgs().at(2).mid(0, 2), (QStringList{"pull", "mission-find-a-cafe"}));
}

TEST(MirelSetupModel, AGoalThatCannotBeSavedIsNotStarted)
{
    Wizard w;
    MirelSetupModel& m = w.make();
    w.drafts(QJsonObject{{"title", "Find a cafe"}, {"kind", "task"}});
    m.setGoal("find a cafe");
    m.makeDraft();
    ASSERT_TRUE(w.draftDone());
    ASSERT_TRUE(m.draft());
    // No agents folder can be made where a file stands.
    QDir(w.data.agents()).removeRecursively();
    Files::writeAtomic(w.data.agents(), "not a folder");
    // The failed save stops everything after it: no goal counts as started and no message goes
    // out. The draft stays, so the start can be tried again.
    m.startGoal();
    EXPECT_EQ(m.started(), std::nullopt);
    EXPECT_EQ(m.goalProblem(), MirelSetupModel::saveFailedText());
    EXPECT_TRUE(m.draft());
    EXPECT_TRUE(w.telegram.shared.isEmpty());
}

TEST(MirelSetupModel, ChangeDropsTheDraftAndKeepsTheGoal)
{
    Wizard w;
    MirelSetupModel& m = w.make();
    w.drafts(QJsonObject{{"title", "Cafe"}, {"kind", "task"}});
    m.setGoal("cafe");
    m.makeDraft();
    ASSERT_TRUE(w.draftDone());
    m.clearDraft();
    EXPECT_FALSE(m.draft());
    EXPECT_EQ(m.goal(), "cafe");
}
