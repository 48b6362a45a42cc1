/*
 * Drives a LiveSession from start() to its end and checks what its delegate hears and what is left
 * on disk. A turn given to send() goes to the engine as one JSON line; the engine's output is cut
 * into lines, and sentences and turn ends come back through the Owner. Some tests run a scripted
 * engine under an EngineRoot, others start with no root and feed received() by hand. Results
 * arrive through the Qt event loop, so tests wait on a condition before they look. The last test
 * starts this program again and kills it to see what happens to the engine's processes.
 */
#include "voice/LiveSession.h"
#include "base/Files.h"
#include "platform/AppInfo.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/ShellEngine.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 30000;  // a generous bound on events; nothing here waits for time to pass

// Members stand in the order of finished()'s parameters, since Owner fills this by position. The
// id stays optional so that a missing one can be told from an empty one.
struct Finished {
    QString turn;
    std::optional<QString> sessionID;
    bool ok;
};

// Records each callback in order. pieces and turns grow together, so turns[i] is the turn that
// pieces[i] belongs to.
class Owner : public QObject, public LiveSessionDelegate {
public:
    QStringList pieces;
    QStringList turns;
    QList<Finished> ends;
    std::function<void(const QString&)> onSpoke;

    void spoke(const QString& sentence, const QString& turn) override
    {
        pieces << sentence;
        turns << turn;
        // Runs after the piece is recorded and still inside the session's callback, so a test can
        // call back into the session at that point. Calling an empty std::function would throw,
        // hence the check.
        if (onSpoke) onSpoke(sentence);
    }
    void finished(const QString& turn, const std::optional<QString>& sessionID, bool ok) override
    {
        ends.append({turn, sessionID, ok});
    }
};

// Leaves model, effort, person, resume and fillers at their defaults. The kind comes back in the
// log lines and in the prompt's file name, the home in the arguments and the run path.
LiveSession::Setup setup(const QString& kind = QStringLiteral("voice"))
{
    LiveSession::Setup s;
    s.kind = kind;
    s.prompt = QStringLiteral("You are a helpful voice.");
    s.home = QStringLiteral("chat");
    return s;
}

// The "chat" in the path is the home that setup() sets; change both together.
QString runFolder(const QString& turn)
{
    return TestHome::dataFolder() + "/agents/chat/runs/" + turn;
}

}  // namespace

TEST(LiveSession, ArgumentsFollowTheModelAndEffortRules)
{
    // Takes model, effort, person, resume, which is not the order they come out in: person, model,
    // effort, resume.
    const auto with = [](std::optional<QString> model, std::optional<QString> effort, std::optional<QString> person,
                         std::optional<QString> resume) {
        LiveSession::Setup s = setup();
        s.model = model;
        s.effort = effort;
        s.person = person;
        s.resume = resume;
        return LiveSession::arguments(s, "/tmp/p.md");
    };
    const QStringList base{"live", "chat", "--context", "/tmp/p.md", "--kind", "voice"};
    EXPECT_EQ(with({}, {}, {}, {}), base);
    // The effort is dropped for this model, yet kept in the next case, where no model is named at
    // all.
    EXPECT_EQ(with("claude-haiku-4-5", "low", {}, {}), (base + QStringList{"--model", "claude-haiku-4-5"}));
    EXPECT_EQ(with({}, "low", {}, {}), (base + QStringList{"--effort", "low"}));
    EXPECT_EQ(with("claude-sonnet-4-5", "high", "agent-0001", "sess-1"),
              (base + QStringList{"--person", "agent-0001", "--model", "claude-sonnet-4-5", "--effort", "high",
                                  "--resume", "sess-1"}));
}

TEST(LiveSession, ATurnStreamsFillerAndPiecesInOrder)
{
    EngineRoot root;
    // The deltas break in mid-sentence on purpose. "Sure." is complete in the first; "The weather
    // is " waits for "fine." and its line feed; the dot in "3.5" has no space after it and does
    // not cut. "It is 3.5 degrees out" has no closing mark, so it is spoken when the turn ends.
    root.script("live", QJsonObject{{"session", "sess-42"},
                                    {"tools", QJsonArray{"tools__WebSearch", "Bash"}},
                                    {"deltas", QJsonArray{"Sure. The weather is ", "fine.\nIt is 3.5 degrees", " out"}}});
    Owner owner;
    LiveSession::Setup s = setup();
    // With two tools in the script, two fillers are expected ahead of the answer, in German
    // because the turn is sent as "de".
    s.fillers = true;
    s.model = "claude-sonnet-4-5";
    // Declared after root and owner, so it goes out of scope before the engine folder and the
    // delegate it was given.
    const auto session = LiveSession::start(s, &owner);
    ASSERT_TRUE(session->alive());
    EXPECT_EQ(session->modelName(), "claude-sonnet-4-5");
    EXPECT_TRUE(TestHome::readLog().contains("voice session started (claude-sonnet-4-5)\n"));
    const QString prompt = session->promptPath();
    EXPECT_TRUE(QFileInfo(prompt).fileName().startsWith("vesk-voice-"));
    EXPECT_EQ(Files::read(prompt).value_or(""), "You are a helpful voice.");
    // The mask keeps the group and other read bits; zero means that neither may read the prompt.
    EXPECT_EQ(QFileInfo(prompt).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    session->send("wie ist das Wetter", "de", "Apple", QStringLiteral("keep it short"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.ends.isEmpty(); }, kWait)) << TestHome::readLog().toStdString();
    EXPECT_EQ(owner.pieces, (QStringList{"Ich schaue nach.", "Bin noch dran.", "Sure.", "The weather is fine.",
                                         "It is 3.5 degrees out"}));
    ASSERT_EQ(owner.ends.size(), 1);
    const QString turn = owner.ends[0].turn;
    EXPECT_FALSE(turn.isEmpty());
    // Fillers carry the same turn id as the answer: two fillers and three sentences make five.
    EXPECT_EQ(owner.turns, QStringList(5, turn));
    EXPECT_EQ(owner.ends[0].sessionID, "sess-42");
    EXPECT_TRUE(owner.ends[0].ok);
    EXPECT_EQ(session->heardLanguage(), "de");

    // The turn went in as one line with the Part's keys.
    const QList<QJsonObject> lines = root.lines();
    // Must stop the test here if it fails, as lines[0] is read next. The line is compared as a
    // parsed object, so the order of its keys does not matter.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(lines[0]["line"].toString().toUtf8()).object(),
              (QJsonObject{{"text", "wie ist das Wetter"}, {"language", "de"}, {"recognizer", "Apple"}, {"note", "keep it short"}}));
    const QStringList args = root.callArgs().value(0);
    EXPECT_EQ(args.mid(0, 6), (QStringList{"live", "chat", "--context", prompt, "--kind", "voice"}));
    EXPECT_EQ(args.mid(6), (QStringList{"--model", "claude-sonnet-4-5"}));
    // The engine's record holds the prompt's text, so the file was there and readable when the
    // engine started.
    EXPECT_EQ(root.calls().value(0)["context"].toString(), "You are a helpful voice.");

    // Closing ends the engine's input; it ends by itself and the prompt goes.
    session->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->alive(); }, kWait));
    EXPECT_FALSE(QFileInfo::exists(prompt));
    EXPECT_TRUE(TestHome::readLog().contains("voice session ended\n"));
    // Closing after a finished turn reports no second end.
    EXPECT_EQ(owner.ends.size(), 1);
}

TEST(LiveSession, AnEngineThatEndsMidTurnFailsTheTurn)
{
    EngineRoot root;
    // "Half an answer." is complete and gets spoken; "And" is still waiting for its sentence to
    // end when the engine stops, and is dropped.
    root.script("live", QJsonObject{{"deltas", QJsonArray{"Half an answer. And"}}, {"stop", true}, {"exit", 3}});
    Owner owner;
    const auto session = LiveSession::start(setup("dm"), &owner);
    session->send("hello", "en", "Apple");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.ends.isEmpty(); }, kWait)) << TestHome::readLog().toStdString();
    // No further wait: the session already counts as ended when the failed turn is reported.
    EXPECT_FALSE(session->alive());
    EXPECT_EQ(owner.pieces, QStringList{"Half an answer."});
    ASSERT_EQ(owner.ends.size(), 1);
    EXPECT_EQ(owner.ends[0].turn, owner.turns.value(0));
    EXPECT_FALSE(owner.ends[0].turn.isEmpty());
    EXPECT_FALSE(owner.ends[0].ok);
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains("dm session ended\n"));
    EXPECT_TRUE(log.contains("dm session ended mid-turn: turn failed\n"));
    EXPECT_FALSE(QFileInfo::exists(session->promptPath()));

    // A later turn fails after send() returns, with the streaming turn and no session.
    session->send("again", "en", "Apple");
    // Still one end right after send(): the failure needs the event loop to run, so a caller is
    // not called back from inside its own send().
    EXPECT_EQ(owner.ends.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.ends.size() == 2; }, kWait));
    EXPECT_FALSE(owner.ends[1].ok);
    EXPECT_TRUE(TestHome::readLog().contains("live session not running: turn failed\n"));
}

TEST(LiveSession, InterruptMutesTheRestAndWritesTheCutFile)
{
    EngineRoot root;
    root.script("live", QJsonObject{{"deltas", QJsonArray{"One. ", "Two. ", "Three."}}});
    Owner owner;
    const auto session = LiveSession::start(setup(), &owner);
    // Interrupts from within the first spoke(), before "Two." and "Three." have been passed on.
    owner.onSpoke = [&](const QString&) { session->interrupt("One"); };
    session->send("count", "en", "Apple");
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.lines().size() == 1 && !owner.pieces.isEmpty(); }, kWait));
    // The callback holds a reference to session, which goes out of scope before owner does.
    owner.onSpoke = {};
    // Runs the session to its end first, so that the missing pieces and the missing end are
    // checked when no more can come.
    session->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->alive(); }, kWait));
    // Nothing after the cut, and the muted turn's end is not reported.
    EXPECT_EQ(owner.pieces, QStringList{"One."});
    EXPECT_TRUE(owner.ends.isEmpty());
    EXPECT_EQ(Files::read(runFolder(owner.turns[0]) + "/cut").value_or("<none>"), "One");
}

TEST(LiveSession, AnInterruptBeforeTheTurnStartsMutesThatTurn)
{
    EngineRoot root;
    root.script("live", QJsonObject{{"deltas", QJsonArray{"You will not hear this. Nor this."}}});
    Owner owner;
    const auto session = LiveSession::start(setup(), &owner);
    session->send("first", "en", "Apple");
    session->interrupt("nothing yet");  // sent, not started
    session->send("second", "en", "Apple");
    // Two turns were sent but one end is awaited, because a muted turn reports none. Both turns
    // get the same scripted answer, so two pieces instead of four show that one was silent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.ends.size() == 1; }, kWait));
    // The first turn is muted, the second one is heard.
    EXPECT_EQ(owner.pieces, (QStringList{"You will not hear this.", "Nor this."}));
    EXPECT_TRUE(owner.ends[0].ok);
    // The muted turn's id never reached the owner, so its folder is found by elimination: take the
    // heard turn out of the run folders and one must be left.
    QStringList runs = QDir(TestHome::dataFolder() + "/agents/chat/runs").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    runs.removeAll(owner.ends[0].turn);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(Files::read(runFolder(runs[0]) + "/cut").value_or("<none>"), "nothing yet");
    EXPECT_FALSE(QFileInfo::exists(runFolder(owner.ends[0].turn) + "/cut"));

    // After the answer has ended, an interrupt marks the last turn.
    session->interrupt("heard it all");
    // Read without waiting: interrupt() has written the file by the time it returns.
    EXPECT_EQ(Files::read(runFolder(owner.ends[0].turn) + "/cut").value_or("<none>"), "heard it all");
    session->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->alive(); }, kWait));
}

TEST(LiveSession, WithoutAnEngineRootNothingStarts)
{
    // With the variable unset and the app info empty, no engine root is found. This fails before a
    // prompt file is made, so promptPath() stays empty.
    qunsetenv("VESK_ROOT");
    AppInfo::setForTesting(QJsonObject());
    Owner owner;
    const auto session = LiveSession::start(setup("telegram"), &owner);
    EXPECT_FALSE(session->alive());
    EXPECT_TRUE(session->promptPath().isEmpty());
    EXPECT_TRUE(TestHome::readLog().contains("telegram session failed to start: no engine root\n"));
    session->send("hi", "en", "Apple");
    EXPECT_TRUE(owner.ends.isEmpty());  // reported after send() returns
    ASSERT_TRUE(QTest::qWaitFor([&] { return !owner.ends.isEmpty(); }, kWait));
    // No engine ever named a turn, so the id is empty, and the session id is absent.
    EXPECT_EQ(owner.ends[0].turn, "");
    EXPECT_FALSE(owner.ends[0].sessionID);
    EXPECT_FALSE(owner.ends[0].ok);
    session->close();  // nothing to close
    // An interrupt with no turn ever started writes nothing.
    session->interrupt("x");
    EXPECT_FALSE(QFileInfo::exists(TestHome::dataFolder() + "/agents"));
}

TEST(LiveSession, ALaunchFailureDeletesThePromptFile)
{
    // The folder exists but holds no engine, so the root is accepted and the launch itself fails.
    // By then the prompt has been written: its path stays set while the file is removed.
    const QString empty = TestHome::path() + "/no-engine";
    ASSERT_TRUE(QDir().mkpath(empty));
    qputenv("VESK_ROOT", QFile::encodeName(empty));
    Owner owner;
    const auto session = LiveSession::start(setup(), &owner);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::readLog().contains("voice session failed to start: "); }, kWait));
    EXPECT_FALSE(session->alive());
    EXPECT_FALSE(session->promptPath().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(session->promptPath()));
}

TEST(LiveSession, OutputIsCutIntoWholeLines)
{
    qunsetenv("VESK_ROOT");  // a session with no process: the lines come from the test
    AppInfo::setForTesting(QJsonObject());
    Owner owner;
    const auto session = LiveSession::start(setup(), &owner);
    // Neither text has a line feed yet. The first read stops inside "vesk", and the second
    // completes that line and adds the delta up to just before content_block_delta, so there is
    // nothing to speak.
    const QString start = R"({"type":"vesk","turn":"T1"})";
    const QString delta = R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"text":"Grüße – ok. Mehr"}}})";
    // A line split over two reads is handled once its line feed arrives; two in one read in order.
    session->received(start.left(10));
    session->received(start.mid(10) + "\n" + delta.left(40));
    EXPECT_TRUE(owner.pieces.isEmpty());
    // Text that is not JSON, and JSON that is not an object, are passed over without ending the
    // turn.
    session->received(delta.mid(40) + "\nnot json\n[1,2]\n");
    EXPECT_EQ(owner.pieces, QStringList{"Grüße – ok."});
    // An error result ends the turn at once as failed, without waiting for the done line.
    session->received(R"({"type":"result","is_error":true,"session_id":7})" "\n");
    ASSERT_EQ(owner.ends.size(), 1);
    EXPECT_EQ(owner.ends[0].turn, "T1");
    EXPECT_FALSE(owner.ends[0].sessionID);  // not a text: absent
    EXPECT_FALSE(owner.ends[0].ok);
    // The error ended the streaming: the rest is not spoken, and its end reports done.
    session->received(R"({"type":"result","session_id":"s2"})" "\n" R"({"type":"vesk","done":"T1"})" "\n");
    EXPECT_EQ(owner.pieces, QStringList{"Grüße – ok."});
    ASSERT_EQ(owner.ends.size(), 2);
    EXPECT_EQ(owner.ends[1].turn, "T1");
    EXPECT_EQ(owner.ends[1].sessionID, "s2");
    EXPECT_TRUE(owner.ends[1].ok);
}

TEST(LiveSession, ADelegateThatIsGoneIsNotCalled)
{
    qunsetenv("VESK_ROOT");
    AppInfo::setForTesting(QJsonObject());
    // On the heap so that it can be deleted while the session lives on.
    auto* owner = new Owner;
    const auto session = LiveSession::start(setup(), owner);
    delete owner;
    // These lines would call both callbacks: a sentence, "Hi.", and then the turn's end.
    session->received(R"({"type":"vesk","turn":"T1"})" "\n"
                      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"text":"Hi. There"}}})" "\n"
                      R"({"type":"vesk","done":"T1"})" "\n");
    session->send("x", "en", "Apple");
    // Lets the failure that send() puts off run too, now that the owner is gone.
    QCoreApplication::processEvents();
    SUCCEED();  // no call into the deleted owner (the sanitizer would stop the test)
}

// A session still open when the program quits never reports its end: its prompt
// goes as the program quits all the same.
TEST(LiveSession, ThePromptGoesWhenTheProgramQuitsWithTheSessionOpen)
{
    EngineRoot root;
    root.script("live", QJsonObject{{"deltas", QJsonArray{"Hi."}}});
    Owner owner;
    const auto session = LiveSession::start(setup("telegram"), &owner);
    ASSERT_TRUE(session->alive());
    const QString prompt = session->promptPath();
    EXPECT_TRUE(QFileInfo(prompt).fileName().startsWith("vesk-telegram-"));
    EXPECT_TRUE(QFileInfo::exists(prompt));
    // Calls the signal directly, so its handlers have run when this returns and the program itself
    // goes on.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(QFileInfo::exists(prompt));
    // The program did not really quit, so the engine is still running and has to be closed as
    // usual.
    session->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->alive(); }, kWait));
}

// Not a test of its own: the program the next test kills outright, holding a
// live session whose engine is a shell that has started children of its own.
TEST(LiveSessionKilled, Helper)
{
    // The variable is both the switch and the place for the process ids; an ordinary run does not
    // set it and skips.
    const QString pids = qEnvironmentVariable("VESK_LIVE_KILLED_PIDS");
    if (pids.isEmpty()) GTEST_SKIP() << "run by LiveSession.WhatItsEngineStartedEndsWhenTheProgramIsKilled";
    EngineRoot root;
    ASSERT_TRUE(ShellEngine::install(root.path(), pids, {"live"}));
    Owner owner;
    const auto session = LiveSession::start(setup(), &owner);
    ASSERT_TRUE(session->alive());
    // Until the test kills this process.
    (void)QTest::qWaitFor([] { return false; }, 120000);
}

TEST(LiveSession, WhatItsEngineStartedEndsWhenTheProgramIsKilled)
{
    const QString file = QDir::homePath() + "/live-pids";
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_LIVE_KILLED_PIDS", file);
    // The helper inherits the sharding variables. Its filter leaves one test, which falls to shard
    // 0, so under shard 1 it would run nothing and write no ids.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LiveSessionKilled.Helper"});
    ASSERT_TRUE(helper.waitForStarted());
    const QList<qint64> pids = ShellEngine::pids(file, 5);
    ASSERT_EQ(pids.size(), 5) << helper.readAllStandardOutput().toStdString();
    // All five must be running before the kill, or finding them gone afterwards would prove
    // nothing.
    for (const qint64 pid : pids) EXPECT_FALSE(ShellEngine::gone(pid)) << pid;
    ::kill(pid_t(helper.processId()), SIGKILL);
    // SIGKILL cannot be caught, so no close() and no quit handler ran in the helper.
    ASSERT_TRUE(helper.waitForFinished(kWait));
    // The engine, what it started in the background, and what those started.
    const QList<qint64> left = ShellEngine::left(pids);
    // An EXPECT, so that on failure the process list is still printed and the leftovers are still
    // killed below.
    EXPECT_EQ(left, QList<qint64>());
    if (!left.isEmpty()) {
        QProcess ps;
        ps.start("ps", {"-eo", "pid,ppid,pgid,sid,stat,comm"});
        ps.waitForFinished();
        for (const QByteArray& line : ps.readAllStandardOutput().split('\n'))
            if (line.contains("vesk") || line.contains("sleep") || line.contains("yes") || line.contains("bash") || line.contains("test_")) std::fprintf(stderr, "%s\n", line.constData());
    }
    ShellEngine::killAll(pids);
}
