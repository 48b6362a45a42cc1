// The stand-in engine run as a real child process, the way Vesk starts the engine.
#include "agents/AgentStore.h"
#include "agents/EngineContract.h"
#include "agents/Vesk.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Proc.h"
#include "base/Time.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"
#include "support/ReadWord.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs one engine command to its end. The contract's environment is filled in only when the caller
// left env empty, so a test that wants an extra variable has to start from
// EngineContract::environment and add to it. The options are a copy; the caller's own stay as they
// were.
ProcResult runEngine(const EngineRoot& root, const QStringList& args, ProcOptions options = {})
{
    if (options.env.isEmpty()) options.env = EngineContract::environment(std::nullopt);
    return QCoro::waitFor(Proc::run(root.program(), args, options));
}

// Reads one small file of a run folder. A file that is not there gives "<missing>", which matches
// none of the expected values and turns into 0 when read as a number.
QString word(const QString& dir, const char* name)
{
    return TestFiles::readWord(dir + QLatin1Char('/') + QLatin1String(name)).value_or(QStringLiteral("<missing>"));
}

QString runsOf(const QString& agent)
{
    return TestHome::dataFolder() + QStringLiteral("/agents/") + agent + QStringLiteral("/runs");
}

// Sorted by name, which for date and time stamps is also the order in time. An agent that has
// never run has no folder, and the list is then empty.
QStringList runIds(const QString& agent)
{
    return QDir(runsOf(agent)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// Follows one complete call from both ends: the run folder the engine leaves behind, and the
// record of how it was called.
TEST(Standin, RecordsTheCallAndMakesTheRunFolder)
{
    EngineRoot root;
    const QDateTime before = QDateTime::currentDateTime();
    ProcOptions options;
    options.env = EngineContract::environment(QStringLiteral("/opt/claude/bin/claude"));
    options.input = "from the pipe";
    // Kept in a variable because the same list is compared further down with the arguments the
    // engine recorded.
    const QStringList args = EngineContract::run("chat", "Hello there").kind(QStringLiteral("chat")).model(QStringLiteral("opus"));
    const ProcResult result = runEngine(root, args, options);
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    const auto id = EngineContract::runId(result.out);
    ASSERT_TRUE(id);
    const QString dir = runsOf("chat") + QLatin1Char('/') + *id;
    EXPECT_EQ(result.out, dir);  // the folder's path and nothing else
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$")).match(*id).hasMatch()) << id->toStdString();
    const auto started = Time::parseRunStamp(*id);
    ASSERT_TRUE(started);
    // The stamp has whole seconds only: a run begun at 12:00:00.7 is stamped 12:00:00, earlier
    // than the time taken before it. Hence one second of slack at this end, and none at the other,
    // as cutting off never makes a time later.
    EXPECT_GE(*started, before.addSecs(-1));
    EXPECT_LE(*started, after);

    EXPECT_EQ(word(dir, "input.md"), QStringLiteral("Hello there"));
    EXPECT_EQ(word(dir, "status"), QStringLiteral("done"));
    EXPECT_EQ(word(dir, "kind"), QStringLiteral("chat"));
    EXPECT_EQ(word(dir, "model"), QStringLiteral("opus"));
    EXPECT_FALSE(word(dir, "result.md").isEmpty());
    const QString session = word(dir, "session_id");
    EXPECT_FALSE(session.isEmpty());
    const auto meta = Json::readObject(dir + QStringLiteral("/meta.json"));
    ASSERT_TRUE(meta);
    // Qt holds JSON numbers as doubles, so isDouble is true for whole numbers too.
    EXPECT_TRUE(meta->value(QStringLiteral("total_cost_usd")).isDouble());
    EXPECT_TRUE(meta->value(QStringLiteral("duration_ms")).isDouble());
    EXPECT_TRUE(meta->value(QStringLiteral("usage")).isObject());
    // One JSON object per line. Trimming removes the final line break, which would otherwise leave
    // an empty last entry after the split.
    const QList<QByteArray> events = Files::read(dir + QStringLiteral("/events.jsonl")).value_or(QByteArray()).trimmed().split('\n');
    ASSERT_FALSE(events.isEmpty());
    // The stream has to close with its result event, and that event names the same session as the
    // session_id file.
    const auto last = Json::parseObject(events.last());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->value(QStringLiteral("type")).toString(), QStringLiteral("result"));
    EXPECT_EQ(last->value(QStringLiteral("session_id")).toString(), session);

    ASSERT_EQ(root.calls().size(), 1);
    const QJsonObject call = root.calls().first();
    EXPECT_EQ(root.callArgs().first(), args);
    const QJsonObject env = call.value(QStringLiteral("env")).toObject();
    EXPECT_EQ(env.value(QStringLiteral("PATH")).toString(), Vesk::path());
    EXPECT_EQ(env.value(QStringLiteral("VESK_CLAUDE")).toString(), QStringLiteral("/opt/claude/bin/claude"));
    // The variable is absent, and still the run landed in the test's data folder, so the engine
    // finds that folder without being told.
    EXPECT_FALSE(env.contains(QStringLiteral("VESK_DATA")));
    EXPECT_EQ(call.value(QStringLiteral("stdin")).toString(), QStringLiteral("from the pipe"));
}

// The counterpart of the default: with VESK_DATA set, the run folder has to appear below the
// folder given there.
TEST(Standin, UsesTheDataFolderItIsGiven)
{
    EngineRoot root;
    QTemporaryDir data;
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);
    // Added on top of the contract's environment. Because env is no longer empty, runEngine passes
    // it on as it is.
    options.env.insert(QStringLiteral("VESK_DATA"), data.path());
    const ProcResult result = runEngine(root, EngineContract::run("mission-news", "Hi"), options);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.out.startsWith(data.path() + QStringLiteral("/agents/mission-news/runs/")));
    EXPECT_TRUE(QFileInfo::exists(result.out + QStringLiteral("/input.md")));
    EXPECT_EQ(root.calls().first().value(QStringLiteral("env")).toObject().value(QStringLiteral("VESK_DATA")).toString(), data.path());
    EXPECT_FALSE(root.calls().first().value(QStringLiteral("env")).toObject().contains(QStringLiteral("VESK_CLAUDE")));
}

// The text of a message is data, even when it looks like an option. Each one is sent as a single
// argument with a real option after it, so a text taken for a flag would also upset what follows.
TEST(Standin, TextsStayTextWhateverTheyHold)
{
    EngineRoot root;
    const QStringList texts = {QStringLiteral("--kind voice"), QStringLiteral("--image"), QStringLiteral("two\nlines"),
                               QStringLiteral("héllo 👋🏽 世界")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const ProcResult result = runEngine(root, EngineContract::run("chat", text).model(QStringLiteral("opus")));
        ASSERT_TRUE(result.ok()) << result.err.toStdString();
        const QString dir = result.out;
        // Compared as raw UTF-8 bytes, so the line break and the characters beyond ASCII have to
        // survive unchanged.
        EXPECT_EQ(Files::read(dir + QStringLiteral("/input.md")), text.toUtf8());
        EXPECT_EQ(word(dir, "model"), QStringLiteral("opus"));
        // No kind was passed. Had "--kind voice" been read as an option, this file would exist.
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/kind")));
    }
}

TEST(Standin, KeepsThePictureAndRecordsTheContext)
{
    EngineRoot root;
    QTemporaryDir tmp;
    const QString png = tmp.filePath(QStringLiteral("vesk-shot-1.png"));
    const QString context = tmp.filePath(QStringLiteral("vesk-context-1.md"));
    // The length is given explicitly: one byte, "PNG", a space and "fake" make 9. The content is
    // no real picture, so the engine has to keep it without decoding it.
    ASSERT_TRUE(Files::writeAtomic(png, QByteArray("\x89PNG fake", 9)));
    ASSERT_TRUE(Files::writeAtomic(context, "You're chatting about the mission."));
    // The text reads like the flag; the file named after the real flag is the context.
    const ProcResult result = runEngine(root, EngineContract::run("mission-news", "--context").kind(QStringLiteral("chat")).context(context).image(png));
    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    EXPECT_EQ(Files::read(result.out + QStringLiteral("/input.png")), QByteArray("\x89PNG fake", 9));
    EXPECT_EQ(word(result.out, "input.md"), QStringLiteral("--context"));
    EXPECT_EQ(word(result.out, "kind"), QStringLiteral("chat"));
    // The record holds what the context file said and not its path, so it can still be checked
    // after the file is gone.
    EXPECT_EQ(root.calls().first().value(QStringLiteral("context")).toString(), QStringLiteral("You're chatting about the mission."));
}

TEST(Standin, ScriptedFailureExitsNonZero)
{
    EngineRoot root;
    // The folder entry set to false keeps the engine from making a run folder, like an engine that
    // breaks before it gets that far.
    root.script(QStringLiteral("run"), QJsonObject{{"exit", 1}, {"stderr", "engine broke"}, {"folder", false}});
    const ProcResult result = runEngine(root, EngineContract::run("chat", "Hi"));
    // Tells a program that ran and failed from one that could not be started at all.
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, QStringLiteral("engine broke"));
    EXPECT_EQ(result.out, QString());
    EXPECT_TRUE(runIds("chat").isEmpty());
    // A failing call is recorded like any other.
    EXPECT_EQ(root.calls().size(), 1);
}

TEST(Standin, SuccessiveCallsTakeSuccessiveAnswers)
{
    EngineRoot root;
    // A list is used up one answer per call, and its last entry then stays in force: three calls
    // against two answers exit with 3, 0 and 0.
    root.script(QStringLiteral("run"), QJsonArray{QJsonObject{{"exit", 3}, {"folder", false}},
                                                  QJsonObject{{"stdout", "{path} started\n"}}});
    // Supplies what the answers for "run" leave open. Neither of them sets stderr, so "note" comes
    // back from all three calls.
    root.script(QStringLiteral("default"), QJsonObject{{"stderr", "note"}});
    const QList<int> expected = {3, 0, 0};
    for (int status : expected) {
        const ProcResult result = runEngine(root, EngineContract::run("chat", "Hi"));
        EXPECT_EQ(result.exitCode, status);
        EXPECT_EQ(result.err, QStringLiteral("note"));
        if (status == 0) {
            const auto id = EngineContract::runId(result.out);
            ASSERT_TRUE(id);
            // The {path} in the scripted output has been replaced by the run's folder, so the id
            // comes just before the scripted ending.
            EXPECT_TRUE(result.out.endsWith(QStringLiteral("/") + *id + QStringLiteral(" started\n")));
            EXPECT_TRUE(runIds("chat").contains(*id));
        }
    }
    // Three calls but two folders, because the first answer switched its folder off.
    EXPECT_EQ(runIds("chat").size(), 2);  // two runs in one second still get two folders
}

TEST(Standin, FollowContinuesTheSessionOfTheEarlierRun)
{
    EngineRoot root;
    // A fixed id and session, so that the calls below can name the run and recognise its session.
    root.script(QStringLiteral("run"), QJsonObject{{"session", "s-first"}, {"id", "20261003-081822"}});
    const ProcResult first = runEngine(root, EngineContract::run("chat", "One"));
    ASSERT_TRUE(first.ok());
    // Only the run id is passed. The engine has to find out by itself which agent the run belongs
    // to, and puts the new run beside the old one.
    const ProcResult second = runEngine(root, EngineContract::follow("20261003-081822", "Two"));
    ASSERT_TRUE(second.ok()) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith(runsOf("chat") + QLatin1Char('/')));
    EXPECT_EQ(word(second.out, "resume"), QStringLiteral("s-first"));
    EXPECT_EQ(word(second.out, "input.md"), QStringLiteral("Two"));

    const ProcResult unknown = runEngine(root, EngineContract::follow("19990101-000000", "Three"));
    EXPECT_EQ(unknown.exitCode, 1);
    // ".." does exist as a directory on disk, so checking for existence alone would accept it. It
    // has to be refused as an id.
    const ProcResult outside = runEngine(root, EngineContract::follow("..", "Four"));
    EXPECT_EQ(outside.exitCode, 1);
}

// A meeting has no agent of its own: its run goes to the chat agent, and the kind file is what
// sets it apart. The attendees are joined into one line.
TEST(Standin, MeetingIsABoardRunOfTheAssistant)
{
    EngineRoot root;
    const ProcResult result = runEngine(root, EngineContract::board(QStringLiteral("Ops"), {"Ana", "Bo"}, QStringLiteral("Plan Q3")));
    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(runsOf("chat") + QLatin1Char('/')));
    EXPECT_EQ(word(result.out, "kind"), QStringLiteral("board"));
    EXPECT_EQ(word(result.out, "agenda"), QStringLiteral("Plan Q3"));
    EXPECT_EQ(word(result.out, "attendees"), QStringLiteral("Ana, Bo"));
}

TEST(Standin, AcceptsEverySubcommandOfTheContract)
{
    EngineRoot root;
    const QList<QStringList> lists = {
        EngineContract::pull("mission-news").model(QStringLiteral("opus")),
        EngineContract::stop("chat"),
        EngineContract::missionInit("mission-news"),
        EngineContract::board(std::nullopt, {}, QString()),
        EngineContract::decide("20261003-081822", "--go"),
        EngineContract::draftMission("Watch the news"),
        EngineContract::plugins(),
        EngineContract::limits(),
        EngineContract::usageToday(),
    };
    for (const QStringList& args : lists) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ProcResult result = runEngine(root, args);
        EXPECT_TRUE(result.ok()) << result.err.toStdString();
    }
    // The record keeps the order of the calls and each argument as it was sent, up to this point.
    // The scripted calls that follow come after the comparison.
    EXPECT_EQ(root.callArgs(), lists);
    // Of the calls above, pull is checked to leave a run of its kind for the mission.
    EXPECT_EQ(word(runsOf("mission-news") + QLatin1Char('/') + runIds("mission-news").value(0), "kind"), QStringLiteral("pull"));

    // From here a script replaces the plain answer the subcommand gave in the loop.
    root.script(QStringLiteral("draft-mission"), QJsonObject{{"stdout", "{\"title\": \"News\"}"}});
    const ProcResult draft = runEngine(root, EngineContract::draftMission("Watch the news"));
    EXPECT_EQ(Json::parseObject(draft.out.toUtf8()).value_or(QJsonObject()).value(QStringLiteral("title")).toString(), QStringLiteral("News"));
    root.script(QStringLiteral("decide"), QJsonObject{{"exit", 2}, {"stderr", "no quorum"}});
    const ProcResult decide = runEngine(root, EngineContract::decide("20261003-081822", "Go"));
    EXPECT_EQ(decide.exitCode, 2);
    EXPECT_EQ(decide.err, QStringLiteral("no quorum"));
}

// Exit code 2 stands for a call that cannot be accepted: an unknown subcommand, a missing text, an
// option without its value, or an agent name that leads out of its folder.
TEST(Standin, RefusesWhatItDoesNotKnow)
{
    EngineRoot root;
    EXPECT_EQ(runEngine(root, {QStringLiteral("bogus")}).exitCode, 2);
    EXPECT_EQ(runEngine(root, {QStringLiteral("run"), QStringLiteral("chat")}).exitCode, 2);
    EXPECT_EQ(runEngine(root, {QStringLiteral("run"), QStringLiteral("chat"), QStringLiteral("Hi"), QStringLiteral("--kind")}).exitCode, 2);
    EXPECT_EQ(runEngine(root, EngineContract::run("../chat", "Hi")).exitCode, 2);
    // Where "../chat" would have landed: one level up from the agents folder, directly in the data
    // folder.
    EXPECT_FALSE(QFileInfo::exists(TestHome::dataFolder() + QStringLiteral("/chat")));
    // Another subsystem's subcommand answers once it is scripted.
    root.script(QStringLiteral("digest"), QJsonObject{{"stdout", "{}"}});
    const ProcResult digest = runEngine(root, {QStringLiteral("digest"), QStringLiteral("--days"), QStringLiteral("7")});
    EXPECT_TRUE(digest.ok());
    EXPECT_EQ(digest.out, QStringLiteral("{}"));
}

TEST(Standin, AnswersTheStatisticsCommandsFromItsScript)
{
    EngineRoot root;
    // The list belongs to the subcommand and not to its argument: "usage 7" takes the first answer
    // and "usage today" the second.
    root.script(QStringLiteral("usage"), QJsonArray{QJsonObject{{"stdout", "{\"days\": 7}"}}, QJsonObject{{"exit", 1}}});
    root.script(QStringLiteral("limits"), QJsonObject{{"stdout", "checked"}, {"stderr", "slow"}});
    // Output together with a failing exit code. Both have to reach the caller.
    root.script(QStringLiteral("stats"), QJsonObject{{"stdout", "{\"period\": \"30\"}"}, {"exit", 3}});
    const ProcResult usage = runEngine(root, {QStringLiteral("usage"), QStringLiteral("7")});
    EXPECT_TRUE(usage.ok());
    EXPECT_EQ(usage.out, QStringLiteral("{\"days\": 7}"));
    EXPECT_EQ(runEngine(root, {QStringLiteral("usage"), QStringLiteral("today")}).exitCode, 1);
    const ProcResult limits = runEngine(root, {QStringLiteral("limits")});
    EXPECT_EQ(limits.out, QStringLiteral("checked"));
    EXPECT_EQ(limits.err, QStringLiteral("slow"));
    const ProcResult stats = runEngine(root, {QStringLiteral("stats"), QStringLiteral("30")});
    EXPECT_EQ(stats.exitCode, 3);
    EXPECT_EQ(stats.out, QStringLiteral("{\"period\": \"30\"}"));
    // The period is one word: none is refused.
    EXPECT_EQ(runEngine(root, {QStringLiteral("stats")}).exitCode, 2);
    // The refused call is in the record too, as the last entry, though it never got a scripted
    // answer.
    EXPECT_EQ(root.callArgs(), (QList<QStringList>{{"usage", "7"}, {"usage", "today"}, {"limits"}, {"stats", "30"}, {"stats"}}));
}

// Covers both sides of a slow engine: an answer that arrives late but is complete, and one that
// the caller stops waiting for.
TEST(Standin, ScriptedDelayHoldsTheAnswer)
{
    EngineRoot root;
    root.script(QStringLiteral("run"), QJsonObject{{"delay", 0.3}});
    QElapsedTimer clock;
    clock.start();
    const ProcResult result = runEngine(root, EngineContract::run("chat", "Hi"));
    EXPECT_TRUE(result.ok());
    // The scripted delay is in seconds and the clock in milliseconds, so 0.3 becomes 300. There is
    // no upper bound, because starting the process takes time as well.
    EXPECT_GE(clock.elapsed(), 300);

    // A hanging engine is ended by the caller's time limit.
    root.script(QStringLiteral("run"), QJsonObject{{"delay", 60}});
    ProcOptions options;
    // 300 ms against a scripted delay of 60 seconds, so the limit is reached long before the
    // engine would answer.
    options.timeoutMs = 300;
    const ProcResult hung = runEngine(root, EngineContract::run("chat", "Hi"), options);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_FALSE(hung.ok());
}

// The command returns while its run goes on in another process, so the run folder first says
// working and changes to done later.
TEST(Standin, WorkingPhaseOutlivesTheCommand)
{
    EngineRoot root;
    // The four seconds have to be long enough for the checks on the working state below, which are
    // made while the run is still going.
    root.script(QStringLiteral("run"), QJsonObject{{"working", 4.0}, {"result", "Finished."}});
    const ProcResult result = runEngine(root, EngineContract::run("chat", "Hi"));
    ASSERT_TRUE(result.ok());
    const QString dir = result.out;
    EXPECT_EQ(word(dir, "status"), QStringLiteral("working"));
    const int pid = word(dir, "pid").toInt();
    EXPECT_GT(pid, 0);
    // The process named in the run folder is not the command that was started; that one has
    // already ended.
    EXPECT_NE(pid, root.calls().first().value(QStringLiteral("pid")).toInt());
    // Signal 0 delivers nothing. It only asks whether the process exists, and 0 means that it
    // does.
    EXPECT_EQ(::kill(pid, 0), 0);  // the process doing the run is alive
    // Reads the file again and again until the run has finished by itself. The 20 seconds are a
    // limit, not a fixed wait.
    QTRY_COMPARE_WITH_TIMEOUT(word(dir, "status"), QStringLiteral("done"), 20000);
    EXPECT_EQ(word(dir, "result.md"), QStringLiteral("Finished."));
}

TEST(Standin, StopEndsTheAgentsWorkingRun)
{
    EngineRoot root;
    // Sixty seconds is far longer than the test takes, so a status of done can only come from the
    // stop command.
    root.script(QStringLiteral("run"), QJsonObject{{"working", 60}});
    const ProcResult result = runEngine(root, EngineContract::run("chat", "Hi"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(word(result.out, "status"), QStringLiteral("working"));
    EXPECT_TRUE(runEngine(root, EngineContract::stop("chat")).ok());
    // Checked without waiting: the status has to be written by the time the stop command returns.
    EXPECT_EQ(word(result.out, "status"), QStringLiteral("done"));
    const int pid = word(result.out, "pid").toInt();
    // A missing pid file reads as 0, and kill with 0 would signal this test's own process group,
    // hence the check.
    if (pid > 0) ::kill(pid, SIGTERM);  // the background run we started
}

// A conversation with a running process: it says ready, gets one request, names its run, and ends
// once its input is closed. The handler below plays the caller's part line by line.
TEST(Standin, WarmTakesOneRequestAndNamesItsRun)
{
    EngineRoot root;
    QStringList out;
    // The handler uses this pointer through a reference, and it is set only when Proc::start
    // returns. No line may therefore be delivered before that.
    Proc* proc = nullptr;
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);
    // Without this there would be no open input left to write the request to once ready has been
    // read.
    options.keepInputOpen = true;
    options.onOutLine = [&](const QString& line) {
        out << line;
        // The request may go out only after ready. The line that ends in working then shows it was
        // taken, and the input can be closed.
        if (line == QLatin1String("ready")) proc->write("{\"text\":\"--tidy this\"}\n");
        else if (line.endsWith(QLatin1String(" working"))) proc->closeInput();
    };
    std::optional<ProcResult> done;
    proc = Proc::start(root.program(), EngineContract::warm("enhance").resume(QStringLiteral("s-9")), options,
                       [&](const ProcResult& r) { done = r; });
    ASSERT_TRUE(proc);
    QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 20000);
    EXPECT_TRUE(done->ok()) << done->err.toStdString();
    // Exactly two lines: ready, and the one that names the run.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.at(0), QStringLiteral("ready"));
    const auto id = EngineContract::runId(out.at(1));
    ASSERT_TRUE(id);
    const QString dir = runsOf("enhance") + QLatin1Char('/') + *id;
    EXPECT_EQ(word(dir, "input.md"), QStringLiteral("--tidy this"));
    EXPECT_EQ(word(dir, "resume"), QStringLiteral("s-9"));
    EXPECT_EQ(word(dir, "status"), QStringLiteral("done"));
    // What arrived on the input is recorded separately from the calls. One entry shows that one
    // request was read.
    ASSERT_EQ(root.lines().size(), 1);
    EXPECT_EQ(root.lines().first().value(QStringLiteral("line")).toString(), QStringLiteral("{\"text\":\"--tidy this\"}"));
}

// Several events per turn on a single output stream. The script decides which tools and pieces of
// text the turn contains.
TEST(Standin, LiveAnswersEachTurnWithEvents)
{
    EngineRoot root;
    root.script(QStringLiteral("live"), QJsonObject{{"tools", QJsonArray{"WebSearch"}}, {"deltas", QJsonArray{"Hello ", "there."}}});
    QTemporaryDir tmp;
    const QString prompt = tmp.filePath(QStringLiteral("vesk-voice-1.md"));
    ASSERT_TRUE(Files::writeAtomic(prompt, "You are on a call."));
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);
    // Two lines of input, of which the second is not JSON. It has to be passed over without ending
    // the session or producing events.
    options.input = "{\"text\":\"hi\",\"language\":\"en\",\"recognizer\":\"Apple\"}\nnot json\n";
    const ProcResult result = runEngine(root, EngineContract::live("chat", prompt, "voice").resume(QStringLiteral("s-5")), options);
    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    QList<QJsonObject> events;
    for (const QString& line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        events << Json::parseObject(line.toUtf8()).value_or(QJsonObject());
    // The events add up from one turn: its opening, one tool, two pieces of text, the result and
    // the closing one make 6.
    ASSERT_EQ(events.size(), 6);
    // The id of the turn is also the name of its run folder, which is how dir is built below.
    const QString turn = events.at(0).value(QStringLiteral("turn")).toString();
    EXPECT_EQ(events.at(1).value(QStringLiteral("event")).toObject().value(QStringLiteral("content_block")).toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("WebSearch"));
    EXPECT_EQ(events.at(3).value(QStringLiteral("event")).toObject().value(QStringLiteral("delta")).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("there."));
    // The session is the one passed with resume, so a live call carries on an earlier session
    // under its own id.
    EXPECT_EQ(events.at(4), (QJsonObject{{"type", "result"}, {"session_id", "s-5"}, {"is_error", false}}));
    EXPECT_EQ(events.at(5), (QJsonObject{{"type", "vesk"}, {"done", turn}}));
    const QString dir = runsOf("chat") + QLatin1Char('/') + turn;
    EXPECT_EQ(word(dir, "kind"), QStringLiteral("voice"));
    EXPECT_EQ(word(dir, "input.md"), QStringLiteral("hi"));
    EXPECT_EQ(root.calls().first().value(QStringLiteral("context")).toString(), QStringLiteral("You are on a call."));
}

// The checklist command is scripted by the verb after "--" and not by the subcommand alone, so
// each verb has its own sequence of answers.
TEST(Standin, ChecklistAnswersPerVerb)
{
    EngineRoot root;
    // The outer stderr applies where a verb's answer gives none. The first accept says "no"
    // itself; its second answer is empty and falls back to "shared", as does show.
    root.script(QStringLiteral("checklist"),
                QJsonObject{{"stderr", "shared"},
                            {"verbs", QJsonObject{{"accept", QJsonArray{QJsonObject{{"exit", 1}, {"stderr", "no"}}, QJsonObject{}}},
                                                  {"show", QJsonObject{{"stdout", "{\"items\":[]}"}}}}}});
    // Stops short of the "--" and the verb, so each row adds its own, and the list by itself
    // serves as the call without a verb.
    const QStringList head{"checklist", "--by", "vuxel", "--repo", "/r"};
    const struct {
        QStringList tail;
        int exit;
        const char* out;
        const char* err;
    } table[] = {
        {{"--to", "now", "--estimate", "4h", "--", "accept", "12"}, 1, "", "no"},
        {{"--", "show"}, 0, "{\"items\":[]}", "shared"},
        {{"--to", "now", "--", "accept", "13"}, 0, "", "shared"},  // the verb's second answer
        {{"--", "note", "12", "--about"}, 0, "", "shared"},        // words after "--" stay words
    };
    // The order of the rows matters: both accept rows draw from the same list, so swapping them
    // would swap their answers.
    for (const auto& row : table) {
        const ProcResult r = runEngine(root, head + row.tail);
        EXPECT_EQ(r.exitCode, row.exit) << row.tail.join(' ').toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(row.out));
        EXPECT_EQ(r.err, QString::fromUtf8(row.err));
        EXPECT_EQ(root.callArgs().last(), head + row.tail);
    }
    // Unscripted, "show" prints an empty board named after its scope; without a verb it is refused.
    root.clearScript();
    // With the script cleared, the engine's built-in answer comes through. The scope is the
    // mission here, so the empty board is called m1.
    const ProcResult show = runEngine(root, {"checklist", "--by", "vuxel", "--json", "--mission", "m1", "--", "show"});
    EXPECT_EQ(Json::parseObject(show.out.toUtf8()), (QJsonObject{{"name", "m1"}, {"items", QJsonArray()}}));
    EXPECT_NE(runEngine(root, head).exitCode, 0);
}

// Four names for four situations: a saved mission without a persona, one that has its own, one
// that was never saved, and a name that is no agent at all.
TEST(Standin, MissionInitGivesASavedMissionItsPersona)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    data.agentFile("mission-own", "mission.json", "{}").agentFile("mission-own", "persona.md", "# Mine\n");
    // The exit code is 0 in each case, so it does not tell whether a persona was written. The
    // files have to be looked at.
    for (const char* name : {"mission-news", "mission-own", "mission-none", ".."})
        EXPECT_EQ(runEngine(root, EngineContract::missionInit(QString::fromUtf8(name))).exitCode, 0) << name;
    EXPECT_TRUE(Files::read(data.agentDir("mission-news") + "/persona.md").value_or("").startsWith("# mission-news\n"));
    EXPECT_EQ(Files::read(data.agentDir("mission-own") + "/persona.md"), "# Mine\n");  // an existing one stays
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("mission-none")));                    // no folder is made
}

// The README's demo root in one command: the engine program and the assistant's
// own agent, which the store then lists; a second install keeps the persona there.
TEST(Standin, InstallLaysOutARootTheStoreTakesTheAssistantFrom)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/vesk-try";
    // Called directly and not through an EngineRoot, because laying out such a root is the very
    // thing being tested.
    const ProcResult made = QCoro::waitFor(Proc::run(VESK_STANDIN_PATH, {"--install", root}, {}));
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    // Both paths are resolved through symbolic links before they are compared, so the installed
    // program has to lead to the same file on disk.
    EXPECT_EQ(QFileInfo(root + "/bin/vesk").canonicalFilePath(), QFileInfo(VESK_STANDIN_PATH).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(root + "/agents/chat/persona.md").isFile());
    EXPECT_FALSE(QFileInfo::exists(root + "/calls.jsonl"));  // laying out is no engine call

    // The store gets the data folder and the installed root separately. The assistant has to come
    // from the root, where the installer put it.
    AgentStore store(TestHome::dataFolder(), root);
    store.refresh();
    ASSERT_TRUE(store.views().chatAgent());

    // A message to the assistant through the installed program shows as its run.
    ProcOptions options;
    options.env = EngineContract::environment(std::nullopt);
    const ProcResult ran = QCoro::waitFor(Proc::run(root + "/bin/vesk", EngineContract::run("chat", "hello"), options));
    ASSERT_TRUE(ran.ok()) << ran.err.toStdString();
    store.refresh();
    // refresh may return before the run is in the list, so the test waits for it to show up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.runs().value("chat").isEmpty(); }, 20000));
    EXPECT_EQ(store.runs().value("chat").first().status, "done");

    // Replaces the persona with text the installer would not write, so that a second install that
    // overwrote it would be noticed.
    ASSERT_TRUE(Files::writeAtomic(root + "/agents/chat/persona.md", "# Mine\n"));
    ASSERT_TRUE(QCoro::waitFor(Proc::run(VESK_STANDIN_PATH, {"--install", root}, {})).ok());
    EXPECT_EQ(Files::read(root + "/agents/chat/persona.md"), QByteArray("# Mine\n"));
}
