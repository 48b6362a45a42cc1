// The owner's slash commands against the stand-in engine and a real data folder:
// which texts are commands, their replies, the engine runs and what is owed.
#include "ChatPeer.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "support/DataFolder.h"
#include "support/FakeProcesses.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "base/Time.h"
#include "telegram/MissionList.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A chat with missions on and every turn held for an hour, so each message that arrives is the
// reply to a command.
struct Commands : Chat {
    Commands()
    {
        Features::set(Feature::missions, true);
        Defaults::shared().setText("model.agents", "opus");
        // Turns never answer here: only commands do.
        root.script("live", QJsonObject{{"delay", 3600}});
    }
    // Sends a command and waits for `replies` more messages.
    QStringList command(const QString& text, int replies = 1)
    {
        // Counted before the command is sent. Everything after this point is returned, so a reply
        // too many also fails the comparison.
        const qsizetype before = sent().size();
        say(text);
        EXPECT_TRUE(sentAtLeast(int(before) + replies)) << text.toStdString();
        return sent().mid(before);
    }
    // Built anew on each call from the store as it is now, so it has to be taken after the
    // refresh() that a reply depends on.
    QString list() const { return Telegram::missionsList(AgentStore::shared(), Time::now()); }
    // A missing file reads as an empty object, which lets a wait look for a key before anything is
    // owed.
    QJsonObject owed() const { return QJsonDocument::fromJson(Files::read(Telegram::Bridge::owedFile()).value_or("{}")).object(); }
    // An index past the last call gives an empty list, so a missing run fails the comparison and
    // does not crash the test.
    QStringList engineCall(int n) const { return EngineRoot::shape(root.callArgs().value(n)); }
};

}  // namespace

TEST(TelegramCommands, OnlyACommandWordIsACommandAndHelpIsExact)
{
    Commands c;
    const QString help = Mirel::name() + ": your own Claude on your computer, here on your phone.\n"
                                         "Type, or send a voice or video note; I answer as text, plus a voice note when you spoke.\n\n"
                                         "/missions · what's in flight and each mission's last report\n"
                                         "/pull <mission> · run one now; the report comes here\n"
                                         "/ask <mission> <question> · ask with its reports as background\n"
                                         "/brief · one summary across every mission's latest report\n"
                                         "/new · fresh conversation\n"
                                         "In a group with Topics: /here puts each mission's reports in its own topic "
                                         "(briefs in General); /private moves them back\n"
                                         "When the scheduled pulls finish (08:00 for yours), a brief arrives here on its own.";
    EXPECT_EQ(c.command("/help"), QStringList{help});
    // Upper case, the bot's name after the @ and trailing spaces make no difference to which
    // command it is.
    EXPECT_EQ(c.command("/HELP@mybot  extra "), QStringList{help});
    EXPECT_EQ(c.command("/start"), QStringList{help});
    EXPECT_EQ(c.command("/missions"), QStringList{c.list()});

    // Not commands: they go to the conversation as typed turns.
    c.say("/help\nand more");
    // One letter short of /missions: a command word has to match in full.
    c.say("/mission");
    QCoreApplication::processEvents();
    // The engine holds the first text as its turn, so the second has to wait in the queue, where
    // it is checked below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.turns().size() == 1; }, 30000));
    EXPECT_EQ(c.turns().first().value("text").toString(), "/help\nand more");
    EXPECT_EQ(c.bot.bridge().turns().queue().size(), 1);
    EXPECT_EQ(c.bot.bridge().turns().queue().first().text, "/mission");

    // "/new" starts a fresh conversation.
    EXPECT_EQ(c.command("/new"), QStringList{"New conversation."});
    // The next turn has no session to resume, which is what makes the conversation new.
    EXPECT_FALSE(c.bot.bridge().link().sessionID);
}

TEST(TelegramCommands, PullRunsTheNamedOrOnlyMissionAndOwesItsReport)
{
    Commands c;
    c.data.mission("mission-news", {{"title", "News"}});
    // The store has to read the folder again before the command can find a mission that was just
    // written.
    AgentStore::shared().refresh();
    // The pulls run on, so their reports stay owed here.
    c.root.script("pull", QJsonObject{{"status", "working"}});
    // No name is needed as long as there is a single mission.
    EXPECT_EQ(c.command("/pull"), QStringList{"Pulling News\u2026 a couple of minutes."});
    // The reply can arrive before the engine has recorded its call, so the call needs a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.root.calls().size() == 1; }, 30000));
    EXPECT_EQ(c.engineCall(0), (QStringList{"pull", "mission-news", "--model", "opus"}));
    const QJsonObject owed = c.owed();
    EXPECT_EQ(owed.value("pullWatch").toObject(), (QJsonObject{{"mission-news", "Pull"}}));
    // Seconds since the first instant of 2001 in UTC.
    const double since = owed.value("pullSince").toObject().value("mission-news").toDouble();
    // The time is kept so that a restart can tell this pull's report from older ones. One second
    // of tolerance covers the fraction that secsTo() drops.
    EXPECT_NEAR(since, double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(Time::now())), 1.0);

    c.data.mission("mission-watch", {{"title", "Prices"}, {"kind", "watch"}})
        .mission("mission-old", {{"title", "Old"}})
        .agentFile("mission-old", "done", "");
    // A report of News is still running under the engine.
    FakeProcesses engine;
    // The run below names this pid; with the process present, News counts as already running.
    engine.add(424242, {});
    c.data.run("mission-news", "20260302-090000").kind("pull").status("working").pid(424242);
    AgentStore::shared().refresh();
    // In order: no name with several missions, an unknown name, a completed mission, one already
    // running, and one that can start. Titles match in either case, and a watch mission is
    // "checked", not "pulled".
    const struct {
        const char* typed;
        QString reply;
    } table[] = {
        {"/pull", "Which one?\n\n" + c.list()},
        {"/pull zzz top", "No mission called \"zzz top\".\n\n" + c.list()},
        {"/pull old", "Old is complete. Reopen it in " + AppName::shown() + " to run it again."},
        {"/pull news", "News is already running; it'll arrive when done."},
        {"/PULL prices", "Checking Prices\u2026 a couple of minutes."},
    };
    for (const auto& row : table) EXPECT_EQ(c.command(row.typed), QStringList{row.reply}) << row.typed;
    // Four of the five rows are turned down without starting the engine, so the total rises from
    // one call to two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.root.calls().size() == 2; }, 30000));
    EXPECT_EQ(c.engineCall(1).mid(0, 2), (QStringList{"pull", "mission-watch"}));
    // The refused second pull of News leaves its first watch in place beside the new one.
    EXPECT_EQ(c.owed().value("pullWatch").toObject().keys(), (QStringList{"mission-news", "mission-watch"}));
}

TEST(TelegramCommands, AskTakesTheLongestMissionNameAndItsLatestThreeReports)
{
    Commands c;
    // Both titles fit the start of "ai agents what's new". The longer one has to win, or the
    // question would become "agents what's new" for the wrong mission.
    c.data.mission("mission-ai", {{"title", "AI"}}).mission("mission-ai-agents", {{"title", "AI Agents"}});
    c.data.run("mission-ai-agents", "20260301-080000").report("pull").result("oldest");
    c.data.run("mission-ai-agents", "20260301-090000").report("pull").result("second");
    c.data.run("mission-ai-agents", "20260301-100000").report("pull").result("  third\n");
    // Among the latest by time, but made by a satellite, so it is passed over. The three used are
    // then 11:00, 10:00 and 09:00, and "oldest" falls out.
    c.data.run("mission-ai-agents", "20260301-103000").report("report").result("a member's").satellite("scout");
    c.data.run("mission-ai-agents", "20260301-110000").report("check").result("newest");
    AgentStore::shared().refresh();
    c.root.script("run", QJsonObject{{"id", "20260302-091500"}});

    c.say("/ask ai agents what's new");
    // The call is recorded before the run is owed, so both are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.root.calls().size() == 1 && c.owed().contains("waiting"); }, 30000));
    EXPECT_EQ(c.engineCall(0), (QStringList{"run", "mission-ai-agents", "what's new", "--model", "opus", "--context", "CONTEXT"}));
    // Reports are trimmed: "  third" and its line break arrive as "third".
    EXPECT_EQ(c.root.calls().first().value("context").toString(),
              "You're answering from Telegram about the mission \"AI Agents\". Plain text, short. The latest reports, "
              "newest first:\n\nCheck of 20260301-110000:\n\nnewest\n\n---\n\nPull of 20260301-100000:\n\nthird\n\n---\n\n"
              "Pull of 20260301-090000:\n\nsecond");
    EXPECT_EQ(c.owed().value("waiting").toObject(), (QJsonObject{{"20260302-091500", "📌 AI Agents"}}));
    EXPECT_EQ(c.actions().last(), "typing");
    // No message confirms the question; the typing action is the only sign until the answer comes.
    EXPECT_TRUE(c.sent().isEmpty());

    // "ai" names a mission but leaves no question. It gets the same help as a name that fits
    // nothing.
    EXPECT_EQ(c.command("/ask ai"), QStringList{"/ask <mission> <question>\n\n" + c.list()});
    EXPECT_EQ(c.command("/ask nothing here"), QStringList{"/ask <mission> <question>\n\n" + c.list()});
}

TEST(TelegramCommands, AMeetingNeedsAMissionWithATeamAndIsOwedUnderItsLabel)
{
    Commands c;
    // A heartbeat mission does not count towards a meeting, even with a role and a circle, so the
    // next command still finds no team.
    c.data.mission("mission-beat", {{"title", "Beat"}, {"kind", "heartbeat"}, {"role", "lead"}, {"circle", "Core"}});
    AgentStore::shared().refresh();
    const QString how = ": edit a mission → Team and role.";
    EXPECT_EQ(c.command("/meeting"), QStringList{"No missions with a team yet. In " + AppName::shown() + how});
    // Everything after the command is the team's name, spaces included, and the reply repeats it
    // as typed.
    EXPECT_EQ(c.command("/board CORE crew"), QStringList{"No missions in the CORE crew team yet. In " + AppName::shown() + how});

    c.data.mission("mission-lead", {{"title", "Lead"}, {"circle", "core"}});
    AgentStore::shared().refresh();
    // The status keeps the meeting running, so its entry is still owed when it is compared below.
    c.root.script("board", QJsonObject{{"id", "20260302-093000"}, {"status", "working"}});
    // The mission's circle is written "core", so teams match in either case.
    EXPECT_EQ(c.command("/meeting Core"), QStringList{"Calling everyone into the meeting room (Core)\u2026 a minute or two."});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.owed().contains("waiting"); }, 30000));
    EXPECT_EQ(c.engineCall(0).mid(0, 1), QStringList{"board"});
    EXPECT_TRUE(c.root.callArgs().first().contains("Core"));
    EXPECT_EQ(c.owed().value("waiting").toObject(), (QJsonObject{{"20260302-093000", "🏛 Meeting room · Core"}}));
}

TEST(TelegramCommands, DecideAnswersTheLastFinishedMeeting)
{
    Commands c;
    // Without a finished meeting the answer is refused before the engine is asked, however well it
    // is written.
    EXPECT_EQ(c.command("/decide D1 yes"), QStringList{"No meeting to answer yet. /meeting first."});
    c.data.run("chat", "20260302-080000").report("board");
    AgentStore::shared().refresh();
    // With a meeting to answer but no decisions given, the reply is an example.
    EXPECT_EQ(c.command("/decide"), QStringList{"Like this: /decide D1 yes, D2 wait until October"});

    // One entry for each call, in order: a list of what was noted, output that cannot be read as
    // such a list, and a run that fails.
    c.root.script("decide", QJsonArray{QJsonObject{{"stdout", R"({"wrote":["D1 in Lead's memory","D2 in Scout's"]})"}},
                                       QJsonObject{{"stdout", "no idea"}},
                                       QJsonObject{{"stdout", ""}, {"stderr", "engine broke"}, {"exit", 1}}});
    EXPECT_EQ(c.command("/decide D1 yes, D2 wait"), QStringList{"Noted in their memory: D1 in Lead's memory, D2 in Scout's"});
    // This is the first engine call of the test, so the two refused commands above started none.
    // The id is that of the finished meeting.
    EXPECT_EQ(c.engineCall(0), (QStringList{"decide", "20260302-080000", "D1 yes, D2 wait"}));
    // The engine ended normally but named nothing it wrote, so the reply asks about the decisions
    // and does not report a failure.
    EXPECT_EQ(c.command("/decide D9 maybe"), QStringList{"I couldn't match those to the board's decisions (D1, D2\u2026)."});
    // A failed run is not blamed on the answer.
    EXPECT_EQ(c.command("/decide D1 no"), QStringList{"Sorry, that didn't work."});
}
