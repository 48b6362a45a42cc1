// Warm engine processes against the stand-in engine, a real child process.
#include "agents/EngineLauncher.h"
#include "agents/RunState.h"
#include "agents/Vesk.h"
#include "agents/WarmAgent.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/ReadWord.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 30000;  // a generous bound on events; nothing here waits for time to pass

// Records what a run's callback delivers. The call count tells a callback that has not come yet
// from one that came without a run id, and it shows up a second call.
struct AnswerWarmAgent {
    int calls = 0;
    std::optional<QString> runId;
    WarmAgent::Started callback()
    {
        // The callback writes through this object's address, so the object must stay in place
        // until the answer has come.
        return [this](const std::optional<QString>& id) {
            ++calls;
            runId = id;
        };
    }
    bool came() const { return calls > 0; }
};

QString runDir(const QString& id)
{
    return TestHome::dataFolder() + "/agents/enhance/runs/" + id;
}

// A file that cannot be read gives "<missing>", so a test can compare against its absence as it
// would against a word.
QString word(const QString& path)
{
    return TestFiles::readWord(path).value_or("<missing>");
}

// Every test's warm processes end before the test does.
class WarmAgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Temporary files go to a folder of the test's own, which lets tempFiles() show that none
        // are left behind.
        qputenv("TMPDIR", QFile::encodeName(TestHome::path() + "/tmp"));
        QDir().mkpath(TestHome::path() + "/tmp");
        RunState::setPollIntervalForTesting(0);
    }
    // Stops the warm agent and waits for its children, including replaced ones that may still be
    // finishing. The end signals must then match the recorded warm calls exactly, so a process
    // that ended twice or was never reported fails the test. Cold runs are waited for as well, so
    // that they do not outlive the folders they work in.
    void TearDown() override
    {
        warm.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !warm.anyRunning(); }, kWait));
        EXPECT_EQ(ended.count(), warmCalls());
        EXPECT_TRUE(QTest::qWaitFor([&] { return coldEnded.count() >= coldCalls(); }, kWait));
    }
    int warmCalls() const
    {
        int n = 0;
        // value(0) gives an empty string for a call without arguments, where at(0) would assert.
        for (const QStringList& args : root.callArgs()) n += args.value(0) == "warm";
        return n;
    }
    // Whatever is not a warm call counts as cold, both "run" and "follow".
    int coldCalls() const { return root.callArgs().size() - warmCalls(); }
    // Starts a process without a session, or keeps a suitable one, and waits until it is ready.
    // The ASSERT leaves only this helper, so after a failure here the calling test goes on.
    void ready()
    {
        warm.prepare(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWait));
    }
    QStringList tempFiles() const { return QDir(TestHome::path() + "/tmp").entryList(QDir::Files); }

    // The order of these members matters: the launcher takes its path from the root, the warm
    // agent's fallback uses the launcher, and each spy needs its sender built first. They are
    // destroyed in the reverse order.
    EngineRoot root;
    EngineLauncher launcher{root.path(), {}};
    QSignalSpy coldEnded{&launcher, &EngineLauncher::ended};
    // The last argument is the cold path, which WarmAgent::start() takes when the warm process
    // cannot serve a request.
    WarmAgent warm{"enhance", [] { return Vesk::root(); },
                   [this](const QStringList& args, WarmAgent::Started started) { launcher.vesk(args, std::move(started)); }};
    QSignalSpy ended{&warm, &WarmAgent::processEnded};
};

}  // namespace

TEST_F(WarmAgentTest, ReadyProcessTakesOneRequestLine)
{
    ready();
    EXPECT_EQ(root.callArgs(), (QList<QStringList>{{"warm", "enhance"}}));
    EXPECT_FALSE(root.calls().first()["env"].toObject().contains("VESK_CLAUDE"));
    EXPECT_EQ(root.calls().first()["env"].toObject()["PATH"].toString(), Vesk::path());

    AnswerWarmAgent answer;
    // The text starts with dashes on purpose: sent inside JSON it must arrive as text and not be
    // taken for an option.
    WarmAgent::start(warm, "--tidy this", QByteArray("\x89PNG picture"), QString::fromUtf8("Context: café"), std::nullopt, answer.callback());
    EXPECT_FALSE(answer.came());  // never inside start
    EXPECT_TRUE(warm.isUsed());
    EXPECT_FALSE(warm.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came(); }, kWait));
    ASSERT_TRUE(answer.runId);

    // One compact JSON line with the text and the two handed files.
    const auto lines = root.lines();
    ASSERT_EQ(lines.size(), 1);
    const QString line = lines.first()["line"].toString();
    const QJsonObject request = Json::parseObject(line.toUtf8()).value_or(QJsonObject());
    // QJsonObject keeps its keys sorted, so this list is alphabetical and says nothing about the
    // order in which they were sent.
    EXPECT_EQ(request.keys(), (QStringList{"context", "image", "text"}));
    EXPECT_EQ(request["text"].toString(), "--tidy this");
    // Indented JSON would put a space after the colon that follows a key.
    EXPECT_FALSE(line.contains("\": ") || line.contains('\n'));  // compact, one line
    const QString image = request["image"].toString(), context = request["context"].toString();
    // The 36 characters are an upper-case UUID with its dashes and without braces.
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(TestHome::path()) + "/tmp/vesk-warm-[0-9A-F-]{36}\\.png$").match(image).hasMatch()) << image.toStdString();
    EXPECT_TRUE(QRegularExpression("/tmp/vesk-warm-[0-9A-F-]{36}\\.md$").match(context).hasMatch()) << context.toStdString();
    EXPECT_EQ(lines.first()["context"].toString(), QString::fromUtf8("Context: café"));
    // Deleted once the run had started.
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_FALSE(QFile::exists(context));
    EXPECT_EQ(tempFiles(), QStringList());

    // The temporary picture is gone by now, but the run keeps its own copy with the same bytes.
    EXPECT_EQ(Files::read(runDir(*answer.runId) + "/input.png"), QByteArray("\x89PNG picture"));
    EXPECT_EQ(word(runDir(*answer.runId) + "/input.md"), "--tidy this");
    std::optional<RunState> finished;
    // The run goes on after its id is announced, so its result has to be watched for separately.
    RunState::watch("enhance", *answer.runId, [&](const RunState& s) { finished = s; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, kWait));
    EXPECT_EQ(finished->status, "done");
    EXPECT_EQ(finished->result, "Stand-in answer to: --tidy this");

    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains(" warm enhance: ready\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" warm enhance: run started on the ready claude\n"));
    // The time taken differs between runs, so only the form of this log line is checked.
    EXPECT_TRUE(QRegularExpression(" enhance: run started in \\d+ms\n").match(log).hasMatch());
    EXPECT_EQ(root.callArgs().size(), 1);  // nothing went cold
}

TEST_F(WarmAgentTest, RunIdFromAFolderPathOrABareId)
{
    // The id is the last part of the path before " working", or the bare word when there is no
    // path. Spaces around it and a slash at its end are dropped, so "  abc   working" gives "abc",
    // while "/ working" leaves nothing and gives no id.
    struct Case {
        QJsonObject answer;
        std::optional<QString> id;
    } cases[] = {
        {{{"id", "20261003-081822"}}, "20261003-081822"},
        {{{"id", "20261003-081823"}, {"announce", "{id} working"}}, "20261003-081823"},
        {{{"id", "20261003-081824"}, {"announce", "{path}/ working"}}, "20261003-081824"},
        {{{"folder", false}, {"announce", "abc working"}}, "abc"},
        {{{"folder", false}, {"announce", "  abc   working"}}, "abc"},
        {{{"folder", false}, {"announce", "/ working"}}, std::nullopt},
        // Not ending in " working": the process then ends without naming a run.
        {{{"folder", false}, {"announce", "abc working "}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The script has to be in place before ready() starts the process that will follow it.
        root.script("warm", c.answer);
        // The process of the previous round has been used, so this starts a new one.
        ready();
        AnswerWarmAgent answer;
        EXPECT_TRUE(warm.run("hi", std::nullopt, std::nullopt, std::nullopt, answer.callback()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came(); }, kWait));
        EXPECT_EQ(answer.runId, c.id) << QJsonDocument(c.answer).toJson().toStdString();
        // A case without an id still answers, and does so exactly once.
        EXPECT_EQ(answer.calls, 1);
    }
    // One warm process per case and no cold call, even where no run was named.
    EXPECT_EQ(root.callArgs().size(), int(std::size(cases)));
}

TEST_F(WarmAgentTest, RequestBeforeReadyGoesCold)
{
    warm.prepare(std::nullopt);
    // Nothing of the child's output has been read yet.
    EXPECT_TRUE(warm.hasProcess());
    // run() refuses by returning false and starts nothing itself, which leaves the cold path to
    // the caller. The empty callback can be passed because a refused request is not answered.
    EXPECT_FALSE(warm.run("hi", std::nullopt, std::nullopt, std::nullopt, {}));
    EXPECT_FALSE(warm.isUsed());
    AnswerWarmAgent answer;
    // start() makes the same attempt and falls back to the launcher when it is refused.
    WarmAgent::start(warm, "tidy", QByteArray("png"), QString("ctx"), std::nullopt, answer.callback());
    // Waits for the cold process to end as well, not just for the run id, before its recorded call
    // and the leftover files are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came() && coldEnded.count() == 1; }, kWait));
    ASSERT_TRUE(answer.runId);
    // The warm process may record its call after the cold one.
    QJsonObject coldCall;
    // The two children run side by side, so the cold call is found by its first argument and not
    // by its position.
    for (const QJsonObject& call : root.calls())
        if (call["args"].toArray().first().toString() == "run") coldCall = call;
    QStringList cold;
    for (const QJsonValue& arg : coldCall["args"].toArray()) cold << arg.toString();
    // Three words, then two options with a path each: 3 + 2 + 2 = 7.
    ASSERT_EQ(cold.size(), 7);
    EXPECT_EQ(cold.mid(0, 3), (QStringList{"run", "enhance", "tidy"}));
    EXPECT_EQ(cold.at(3), "--image");
    EXPECT_TRUE(QRegularExpression("/tmp/vesk-shot-[0-9A-F-]{36}\\.png$").match(cold.at(4)).hasMatch()) << cold.at(4).toStdString();
    EXPECT_EQ(cold.at(5), "--context");
    EXPECT_TRUE(QRegularExpression("/tmp/vesk-context-[0-9A-F-]{36}\\.md$").match(cold.at(6)).hasMatch());
    EXPECT_EQ(coldCall["context"].toString(), "ctx");
    EXPECT_EQ(Files::read(runDir(*answer.runId) + "/input.png"), QByteArray("png"));
    EXPECT_EQ(tempFiles(), QStringList());
    // No request line reached the warm process, so the request was not served twice.
    EXPECT_TRUE(root.lines().isEmpty());
    // The warm process is still there for the next request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWait));
}

TEST_F(WarmAgentTest, ReadyWithACarriageReturnIsNotReady)
{
    // The carriage return stays part of the line, so "ready\r" does not match "ready". The process
    // then ends by itself without taking a request.
    root.script("warm", QJsonObject{{"ready", "ready\r"}, {"request", false}});
    warm.prepare(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kWait));
    EXPECT_FALSE(TestHome::readLog().contains("warm enhance: ready"));
    EXPECT_FALSE(warm.hasProcess());
    AnswerWarmAgent answer;
    WarmAgent::start(warm, "tidy", std::nullopt, std::nullopt, std::nullopt, answer.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came(); }, kWait));
    // Without a picture or a context, the cold call carries neither option.
    EXPECT_EQ(root.callArgs().last(), (QStringList{"run", "enhance", "tidy"}));
}

TEST_F(WarmAgentTest, PrepareKeepsAStartingProcessOfTheSameSession)
{
    warm.prepare(std::nullopt);
    warm.prepare(std::nullopt);  // still starting: kept
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWait));
    warm.prepare(std::nullopt);  // ready: kept
    // Three calls to prepare() have started one process, since none of them asked for another
    // session.
    EXPECT_EQ(warmCalls(), 1);
    EXPECT_EQ(ended.count(), 0);

    warm.prepare(QString("s-2"));  // another session: the old one's input is closed
    // Both conditions are needed: the old process ends and the new one becomes ready
    // independently, in either order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1 && warm.isReady(); }, kWait));
    // The session is fixed when the process starts, through "--resume", so a process cannot be
    // switched to another one later.
    EXPECT_EQ(root.callArgs(), (QList<QStringList>{{"warm", "enhance"}, {"warm", "enhance", "--resume", "s-2"}}));
    EXPECT_TRUE(TestHome::readLog().contains(" warm enhance: ready (resuming)\n"));
    EXPECT_FALSE(warm.run("hi", std::nullopt, std::nullopt, std::nullopt, {}));  // no session asked: not this process
    EXPECT_FALSE(warm.isUsed());
}

TEST_F(WarmAgentTest, FollowContinuesTheEarlierRunsSession)
{
    DataFolder data(TestHome::dataFolder());
    // Two earlier runs differ in one thing: the first has a session to continue and the second has
    // none. The three requests below combine them with processes that do or do not hold that
    // session.
    data.run("enhance", "20261003-070000").status("done").sessionID("s-1");
    data.run("enhance", "20261003-070001").status("done");  // no session id

    // A process of that session takes it.
    warm.prepare(QString("s-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWait));
    AnswerWarmAgent first;
    // The fifth argument names the earlier run, not its session. Run 20261003-070000 leads to
    // "s-1", which is the session this process was started with, so the request is served warm.
    WarmAgent::start(warm, "next", std::nullopt, std::nullopt, QString("20261003-070000"), first.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.came(); }, kWait));
    ASSERT_TRUE(first.runId);
    EXPECT_EQ(word(runDir(*first.runId) + "/resume"), "s-1");

    // No session to continue: a process without one takes it as a fresh session.
    warm.prepare(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWait));
    AnswerWarmAgent second;
    WarmAgent::start(warm, "again", std::nullopt, std::nullopt, QString("20261003-070001"), second.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.came(); }, kWait));
    // No resume file shows that the run did not pick up "s-1" from the process before it.
    EXPECT_EQ(word(runDir(*second.runId) + "/resume"), "<missing>");

    // A session but a process without it: cold, naming the earlier run.
    warm.prepare(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWait));
    AnswerWarmAgent third;
    WarmAgent::start(warm, "cold one", std::nullopt, std::nullopt, QString("20261003-070000"), third.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return third.came(); }, kWait));
    // The cold call passes the earlier run's id, not "s-1", so here finding the session is left to
    // the engine.
    EXPECT_EQ(root.callArgs().last(), (QStringList{"follow", "20261003-070000", "cold one"}));
    // Two lines for three requests: the third did not go to a warm process.
    EXPECT_EQ(root.lines().size(), 2);
    // The process that did not fit was left untouched and can still serve a request without a
    // session.
    EXPECT_TRUE(warm.isReady());
}

TEST_F(WarmAgentTest, AReplacedProcessStillAnswersItsOwnRequest)
{
    // The first process takes its time before it announces the run.
    root.script("warm", QJsonArray{QJsonObject{{"id", "20261003-080000"}}, QJsonObject{{"id", "20261003-080001"}}});
    ready();
    AnswerWarmAgent first;
    ASSERT_TRUE(warm.run("first", std::nullopt, std::nullopt, std::nullopt, first.callback()));
    warm.prepare(std::nullopt);  // used: replaced before its "working" line was read
    // The first answer comes from a process that is no longer the current one, while the current
    // one is getting ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.came() && warm.isReady(); }, kWait));
    EXPECT_EQ(first.runId, "20261003-080000");
    AnswerWarmAgent second;
    ASSERT_TRUE(warm.run("second", std::nullopt, std::nullopt, std::nullopt, second.callback()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.came(); }, kWait));
    EXPECT_EQ(second.runId, "20261003-080001");
    // The second process's announcement must not reach the first callback again.
    EXPECT_EQ(first.calls, 1);
}

TEST_F(WarmAgentTest, AProcessThatEndsFirstAnswersNothingAndItsFilesGo)
{
    // Takes the request, starts no run and ends.
    root.script("warm", QJsonArray{QJsonObject{{"folder", false}}, QJsonObject{}});
    ready();
    AnswerWarmAgent answer;
    ASSERT_TRUE(warm.run("lost", QByteArray("png"), QString("ctx"), std::nullopt, answer.callback()));
    // Replaced before its end is seen: the callback is still its own.
    warm.prepare(std::nullopt);
    // The end of the process is what triggers this answer, so a caller is not left waiting when no
    // run was started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came() && warm.isReady(); }, kWait));
    EXPECT_FALSE(answer.runId);
    // The file paths are taken from the request line as the engine received it, so exactly the
    // files handed over are checked.
    const QJsonObject request = Json::parseObject(root.lines().first()["line"].toString().toUtf8()).value_or(QJsonObject());
    EXPECT_FALSE(QFile::exists(request["image"].toString()));
    EXPECT_FALSE(QFile::exists(request["context"].toString()));
    EXPECT_EQ(tempFiles(), QStringList());
    // The new process's run goes to its own request only.
    AnswerWarmAgent next;
    ASSERT_TRUE(warm.run("next", std::nullopt, std::nullopt, std::nullopt, next.callback()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.came(); }, kWait));
    EXPECT_TRUE(next.runId);
    EXPECT_EQ(answer.calls, 1);
}

TEST_F(WarmAgentTest, AProcessThatEndsUnusedIsReplacedByTheNextPrepare)
{
    // The first process becomes ready but ends without waiting for a request.
    root.script("warm", QJsonArray{QJsonObject{{"request", false}}, QJsonObject{}});
    warm.prepare(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kWait));
    EXPECT_TRUE(TestHome::readLog().contains(" warm enhance: ready\n"));
    EXPECT_FALSE(warm.hasProcess());
    // Having been ready once is not enough: the end of the process must clear that state, or the
    // next request would go to a dead child.
    EXPECT_FALSE(warm.isReady());
    ready();
    // One process that ended and one that replaced it. Nothing is restarted until prepare() is
    // called again.
    EXPECT_EQ(warmCalls(), 2);
}

TEST_F(WarmAgentTest, OutputIsReadInWholeLinesAndWholeCharacters)
{
    // An engine that answers in pieces: a character and a line split across reads, two lines in one.
    const QString rootPath = TestHome::path() + "/piecemeal";
    // The bytes \303 and \251 together form one "é" in UTF-8, and the pause between them makes it
    // likely that they arrive in separate reads. Decoding each read by itself would spoil the
    // character. The final cat keeps the process alive until its input closes.
    ASSERT_TRUE(Files::writeAtomic(rootPath + "/bin/vesk",
                                   "#!/bin/sh\n"
                                   "printf 'rea'; sleep 0.1; printf 'dy\\nnoise\\n'\n"
                                   "read request\n"
                                   "printf '/x/runs/20261003-08182\\303'; sleep 0.1; printf '\\251 wor'; sleep 0.1; printf 'king\\n'\n"
                                   "cat >/dev/null\n",
                                   0755));
    // This agent has no cold path, so an answer can only come from the script.
    WarmAgent piecemeal("enhance", [rootPath] { return std::optional(rootPath); }, {});
    QSignalSpy piecemealEnded(&piecemeal, &WarmAgent::processEnded);
    piecemeal.prepare(std::nullopt);
    // "ready" arrives as "rea" and "dy", and the "noise" line that comes with its second half must
    // not disturb the state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return piecemeal.isReady(); }, kWait));
    AnswerWarmAgent answer;
    ASSERT_TRUE(piecemeal.run("hi", std::nullopt, std::nullopt, std::nullopt, answer.callback()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came(); }, kWait));
    // The last part of "/x/runs/20261003-08182é", put together from three reads.
    EXPECT_EQ(answer.runId, QString::fromUtf8("20261003-08182\xC3\xA9"));
    piecemeal.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !piecemeal.anyRunning(); }, kWait));
    // The script does not record its calls, so the fixture's count does not cover this process and
    // it is checked here.
    EXPECT_EQ(piecemealEnded.count(), 1);
}

TEST_F(WarmAgentTest, NoEngineMeansNoProcessAndColdRequests)
{
    // Two ways to have no engine: this agent is given no root at all, while the one below gets a
    // root that does not exist.
    WarmAgent missing("enhance", [] { return std::optional<QString>(); },
                      [this](const QStringList& args, WarmAgent::Started started) { launcher.vesk(args, std::move(started)); });
    missing.prepare(std::nullopt);
    EXPECT_FALSE(missing.hasProcess());
    WarmAgent broken("enhance", [] { return std::optional(TestHome::path() + "/no-engine"); }, {});
    QSignalSpy brokenEnded(&broken, &WarmAgent::processEnded);
    broken.prepare(std::nullopt);
    // The attempt to start may fail only after prepare() has returned, so the process is given
    // time to disappear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !broken.hasProcess(); }, kWait));
    EXPECT_FALSE(TestHome::readLog().contains("warm"));

    AnswerWarmAgent answer;
    // The launcher has its own working root, so the request succeeds although the warm agent has
    // none.
    WarmAgent::start(missing, "tidy", std::nullopt, std::nullopt, std::nullopt, answer.callback());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.came(); }, kWait));
    EXPECT_TRUE(answer.runId);
    EXPECT_EQ(root.callArgs(), (QList<QStringList>{{"run", "enhance", "tidy"}}));
}
