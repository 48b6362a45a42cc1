#include "agents/HandedFiles.h"
#include "agents/Requests.h"
#include "agents/RunIndex.h"
#include "agents/Vesk.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/ShellEngine.h"
#include "support/TestHome.h"
#include "EngineTest.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <QDir>
#include <fcntl.h>
#include <sys/stat.h>

using namespace EngineTest;
using RunRecord = ::Run;

namespace {

// The store's collaborators for requests over the edition's data folder, where
// the stand-in engine makes its run folders.
struct RequestsFixture {
    RequestsFixture()
    {
        // Pictures and contexts are written to the temporary folder, so a separate one is set up
        // before any request is made.
        ownTempFolder();
        // The two settings differ on purpose, so a recorded command line shows which of them was
        // used.
        Defaults::shared().setText("model.agents", "opus");
        Defaults::shared().setText("model.chat", "sonnet");
        data.agent("chat").mission("mission-x", {{"title", "Morning News"}}).agent("helper");
    }
    // Takes a snapshot of the agent's run folders and replaces its earlier entry. A run written
    // afterwards is not in the table until this is called again.
    void load(const QString& agent) { runs.insert(agent, reader.load(data.runsDir(agent))); }
    Agent agent(const QString& name) const { return data.record(name); }
    // With no calls yet the index is -1, for which value() gives an empty list, where last() would
    // require an element.
    QStringList lastArgs() const { return root.callArgs().value(root.callArgs().size() - 1); }

    // Members are built in this order: the launcher needs the root's path, and requests needs the
    // launcher and the table.
    DataFolder data{TestHome::dataFolder()};
    EngineRoot root;
    EngineLauncher launcher{root.path(), {}};
    RunTable runs;
    RunIndex reader;
    // Refers to the table itself and not to a copy, so runs that load() inserts later are found,
    // as chatAbout() needs.
    Requests requests{launcher, runs};
};

}  // namespace

TEST(Requests, AskPullStopArgumentsAndRunIds)
{
    RequestsFixture f;
    f.root.script("default", QJsonObject{{"id", "20260310-090000"}});
    const Agent chat = f.agent("chat"), mission = f.agent("mission-x");
    // Counts the wish to have the store read again, which of these four requests stop alone
    // expresses.
    QSignalSpy refreshes(&f.requests, &Requests::refreshWanted);
    // An empty id means that the answer must come without a run id; it must still come.
    struct Case {
        std::function<void(EngineLauncher::Started)> request;
        QStringList args;
        std::optional<QString> id;
        int refreshes;
    } cases[] = {
        // The assistant's model for an agent without a mission, the agents' model for a mission.
        {[&](auto s) { f.requests.ask(chat, "--help me", s); }, {"run", "chat", "--help me", "--model", "sonnet"}, "20260310-090000", 0},
        {[&](auto s) { f.requests.ask(mission, "What's new?", s); }, {"run", "mission-x", "What's new?", "--model", "opus"}, "20260310-090000", 0},
        {[&](auto s) { f.requests.pull(mission, s); }, {"pull", "mission-x", "--model", "opus"}, "20260310-090000", 0},
        // stop prints no run folder; the store is re-read after it.
        {[&](auto s) { f.requests.stop(chat, s); }, {"stop", "chat"}, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        // One spy serves all cases, so the signals of the case before have to be dropped.
        refreshes.clear();
        const Answer a = await(c.request);
        EXPECT_EQ(a.calls, 1);
        // The stand-in makes each id unique with a suffix.
        EXPECT_EQ(a.runId.has_value(), c.id.has_value()) << c.args.join(' ').toStdString();
        if (a.runId && c.id) {
            EXPECT_TRUE(a.runId->startsWith(*c.id)) << a.runId->toStdString();
        }
        // Comparing whole lists also proves that a message stays a single argument: "--help me" is
        // passed on as text in the message's place, not split up.
        EXPECT_EQ(f.lastArgs(), c.args);
        EXPECT_EQ(refreshes.count(), c.refreshes);
    }
    // Without a model setting nothing is added.
    Defaults::shared().remove("model.agents");
    await([&](auto s) { f.requests.pull(mission, s); });
    EXPECT_EQ(f.lastArgs(), QStringList({"pull", "mission-x"}));
    // The child gets PATH; no claude was found, so no VESK_CLAUDE.
    const QJsonObject env = f.root.calls().last().value("env").toObject();
    EXPECT_EQ(env.value("PATH").toString(), Vesk::path());
    EXPECT_FALSE(env.contains("VESK_CLAUDE"));
}

TEST(Requests, FollowContinuesFromTheNewestTurnWithASession)
{
    RequestsFixture f;
    // The newest turn, 082000, has no session of its own to continue. Following must step back to
    // 081000 and no further, although 080000 carries the same session s1.
    f.data.run("chat", "20260310-080000", "first").sessionID("s1").status("done");
    f.data.run("chat", "20260310-081000", "second").resume("s1").sessionID("s1").status("done");
    f.data.run("chat", "20260310-082000", "third").resume("s1").status("done");  // no session_id
    f.data.run("mission-x", "20260310-070000", "hello").sessionID("m1").status("done");
    f.load("chat");
    f.load("mission-x");
    // The table holds runs newest first, while a conversation runs from oldest to newest and takes
    // its id from the first turn. The list is a copy, so reversing it leaves the table as it was.
    auto conversation = [&](const QString& agent) {
        QList<RunRecord> turns = f.runs.value(agent);
        std::reverse(turns.begin(), turns.end());  // oldest first
        return Conversation{turns.first().id, turns};
    };
    // follow() tells by its return value whether it started anything, apart from the answer given
    // to the callback, so both are checked.
    bool handed = false;
    Answer a = await([&](auto s) { handed = f.requests.follow(conversation("chat"), "And then?", s); });
    EXPECT_TRUE(handed);
    EXPECT_TRUE(a.runId);
    EXPECT_EQ(f.lastArgs(), QStringList({"follow", "20260310-081000", "And then?", "--model", "sonnet"}));
    // A mission's conversation takes the agents' model.
    await([&](auto s) { f.requests.follow(conversation("mission-x"), "More", s); });
    EXPECT_EQ(f.lastArgs(), QStringList({"follow", "20260310-070000", "More", "--model", "opus"}));

    // No turn with a session: nothing starts, and the caller hears so at once.
    f.data.run("helper", "20260310-060000", "hi").status("done");
    f.load("helper");
    // Comparing the number of calls proves that the engine was not started at all, which looking
    // at the last call could not show.
    const qsizetype before = f.root.calls().size();
    a = await([&](auto s) { handed = f.requests.follow(conversation("helper"), "Hello?", s); });
    EXPECT_FALSE(handed);
    EXPECT_EQ(a.calls, 1);
    EXPECT_FALSE(a.runId);
    EXPECT_EQ(f.root.calls().size(), before);
}

TEST(Requests, ChatAboutAMissionHandsTheLeadsNewestReports)
{
    RequestsFixture f;
    // Six finished reports, two of them from members; one result unreadable.
    f.data.run("mission-x", "20260301-080000").report("pull");
    f.data.run("mission-x", "20260302-080000").report("pull").result("Old {Sat|Saturday} news.\n\n\n\n\nEnd.[[END_CALL]]\n");
    f.data.run("mission-x", "20260303-080000").report("report").satellite("scout");
    // White space around the text is trimmed and the first half of the braces is kept, so this
    // becomes "Checked NYC." in the context.
    f.data.run("mission-x", "20260304-080000").report("check").result("  Checked {NYC|New York}.\n\n");
    // These two bytes are not valid UTF-8, so the result cannot be read as text.
    f.data.run("mission-x", "20260305-080000").report("pull").file("result.md", "\xff\xfe");
    f.data.run("mission-x", "20260306-080000").report("pull").satellite("scout");
    f.data.run("mission-x", "20260307-080000").report("report").result("Newest.");
    f.load("mission-x");

    // From newest to oldest the lead's own reports are 07, 05, 04, 02 and 01 March. The first
    // three are chosen before their text is read, so when 05 turns out unreadable, 02 does not
    // move up in its place and two reports remain.
    const Answer a = await([&](auto s) { f.requests.chatAbout(f.agent("mission-x"), "How is it going?", s); });
    EXPECT_TRUE(a.runId);
    // The recorded call carries the text of the context, which is compared here because the file
    // itself is deleted once the engine has ended.
    const QJsonObject call = f.root.calls().last();
    const QStringList args = argsOf(call);
    // Six fixed arguments, the path of the context file and two for the model. An ASSERT, since
    // the arguments are picked out by index below.
    ASSERT_EQ(args.size(), 9);
    EXPECT_EQ(args.mid(0, 6), QStringList({"run", "mission-x", "How is it going?", "--kind", "chat", "--context"}));
    EXPECT_EQ(args.mid(7), QStringList({"--model", "opus"}));
    EXPECT_TRUE(QFileInfo(args.at(6)).fileName().startsWith("vesk-context-"));
    EXPECT_TRUE(args.at(6).endsWith(".md"));
    // The three newest lead reports, the unreadable one left out; five line ends become four.
    EXPECT_EQ(call.value("context").toString(),
              "You're chatting about the mission \"Morning News\". The latest reports, newest first:\n\n"
              "Report of 20260307-080000:\n\nNewest.\n"
              "\n\n---\n\n"
              "Check of 20260304-080000:\n\nChecked NYC.\n");
    EXPECT_EQ(handedFiles(), QStringList());

    // A mission without reports.
    f.data.mission("mission-y", {{"title", "Quiet"}});
    // No runs were loaded for this mission, so the table has no entry for it. That must read as no
    // reports and not stop the chat.
    await([&](auto s) { f.requests.chatAbout(f.agent("mission-y"), "Hi", s); });
    EXPECT_EQ(f.root.calls().last().value("context").toString(),
              "You're chatting about the mission \"Quiet\". The latest reports, newest first:\n\n(no pulls yet)");
    EXPECT_EQ(handedFiles(), QStringList());
}

TEST(Requests, MissionContextCleansEachResult)
{
    RequestsFixture f;
    // Three things change here: {Sat|Saturday} keeps its first half, the five line ends in a row
    // become four, and the closing [[END_CALL]] goes.
    f.data.run("mission-x", "20260302-080000").report("pull").result("Old {Sat|Saturday} news.\n\n\n\n\nEnd.[[END_CALL]]\n");
    // The counterpart that must stay as written: a bar outside braces and braces without a bar are
    // ordinary text.
    f.data.run("mission-x", "20260303-080000").report("pull").result("A | B, no {marks} here\n");
    f.load("mission-x");
    EXPECT_EQ(Requests::missionContext("X", f.runs.value("mission-x")),
              "You're chatting about the mission \"X\". The latest reports, newest first:\n\n"
              "Pull of 20260303-080000:\n\nA | B, no {marks} here\n\n\n---\n\n"
              "Pull of 20260302-080000:\n\nOld Sat news.\n\n\n\nEnd.\n");
}

TEST(Requests, AContextThatCannotBeWrittenStartsNothing)
{
    RequestsFixture f;
    // A temporary folder that is not there.
    qputenv("TMPDIR", QFile::encodeName(TestHome::path() + "/gone"));
    const qsizetype before = f.root.calls().size();
    // Starts as true, so the false expected below can come from chatAbout() alone.
    bool handed = true;
    const Answer a = await([&](auto s) { handed = f.requests.chatAbout(f.agent("mission-x"), "Hi", s); });
    EXPECT_FALSE(handed);
    EXPECT_FALSE(a.runId);
    EXPECT_EQ(f.root.calls().size(), before);
}

TEST(Requests, AttachedScreenshotGoesOutWithTheNextMessageToItsAgent)
{
    RequestsFixture f;
    f.root.script("default", QJsonObject{{"id", "20260310-100000"}});
    // These three signals are what attach() sets off: the waiting picture changed, a new chat is
    // wanted, and the agent's page should be shown.
    QSignalSpy pending(&f.requests, &Requests::pendingImageChanged);
    QSignalSpy requests(&f.requests, &Requests::newChatRequestChanged);
    QSignalSpy hub(&f.requests, &Requests::showInHub);
    // "chat" is the addressee wherever it stands in the list.
    f.requests.attach({f.agent("helper"), f.agent("chat")}, "PNG-1");
    ASSERT_TRUE(f.requests.pendingImage());
    // One picture waits at a time, together with the name of the agent whose next message will
    // take it.
    EXPECT_EQ(*f.requests.pendingImage(), (PendingImage{"chat", "PNG-1"}));
    // A count rather than a flag: each attach() that finds an agent raises it, reaching 3 with the
    // third picture below, and one without agents leaves it alone.
    EXPECT_EQ(f.requests.newChatRequest(), 1);
    EXPECT_EQ(pending.count(), 1);
    EXPECT_EQ(requests.count(), 1);
    ASSERT_EQ(hub.count(), 1);
    // The signal carries the whole Agent inside a QVariant, so it has to be taken out by its type.
    EXPECT_EQ(hub.first().first().value<Agent>().name, "chat");
    EXPECT_TRUE(TestHome::readLog().contains(" screenshot waiting in chat\n"));

    // A message to another agent leaves the picture waiting.
    await([&](auto s) { f.requests.ask(f.agent("helper"), "Hi", s); });
    EXPECT_FALSE(f.lastArgs().contains("--image"));
    EXPECT_TRUE(f.requests.pendingImage());

    // The assistant's next message takes it; the file is gone once the engine ended.
    const Answer a = await([&](auto s) { f.requests.ask(f.agent("chat"), "Look", s); });
    const QStringList args = f.lastArgs();
    // Four arguments up to --image, then the path, then two for the model; the path stands at
    // index 4.
    ASSERT_EQ(args.size(), 7);
    EXPECT_EQ(args.mid(0, 4), QStringList({"run", "chat", "Look", "--image"}));
    EXPECT_EQ(args.mid(5), QStringList({"--model", "sonnet"}));
    EXPECT_TRUE(QFileInfo(args.at(4)).fileName().startsWith("vesk-shot-"));
    // The file that was handed over is deleted by now, so the picture's bytes are checked in the
    // run folder instead.
    EXPECT_EQ(Files::read(f.data.runsDir("chat") + "/" + *a.runId + "/input.png"), QByteArray("PNG-1"));
    EXPECT_FALSE(f.requests.pendingImage());
    EXPECT_EQ(handedFiles(), QStringList());

    // A later picture replaces an earlier one; without "chat" the first agent takes it.
    f.requests.attach({f.agent("helper"), f.agent("mission-x")}, "PNG-2");
    // The order of the list differs from the call before, so both the picture and its addressee
    // have to change.
    f.requests.attach({f.agent("mission-x"), f.agent("helper")}, "PNG-3");
    EXPECT_EQ(*f.requests.pendingImage(), (PendingImage{"mission-x", "PNG-3"}));
    EXPECT_EQ(f.requests.newChatRequest(), 3);
    // A follow-up in that agent's conversation takes it too.
    f.data.run("mission-x", "20260310-070000", "hello").sessionID("m1").status("done");
    f.load("mission-x");
    // The id "c" is neither an agent nor a run, so the addressee has to be found from the
    // conversation's turns.
    await([&](auto s) { f.requests.follow(Conversation{"c", f.runs.value("mission-x")}, "See?", s); });
    EXPECT_EQ(f.lastArgs().mid(0, 4), QStringList({"follow", "20260310-070000", "See?", "--image"}));
    EXPECT_FALSE(f.requests.pendingImage());

    // No agents at all: only the log line.
    f.requests.attach({}, "PNG-4");
    EXPECT_FALSE(f.requests.pendingImage());
    // Still 3: without an agent no new chat is asked for.
    EXPECT_EQ(f.requests.newChatRequest(), 3);
    EXPECT_TRUE(TestHome::readLog().contains(" no agent to take the screenshot\n"));
}

TEST(Requests, APictureThatCannotBeWrittenKeepsWaiting)
{
    RequestsFixture f;
    f.requests.attach({f.agent("chat")}, "PNG");
    qputenv("TMPDIR", QFile::encodeName(TestHome::path() + "/gone"));
    // When the picture cannot be written, the message goes without it. The picture must not be
    // dropped then, so that a later message can still take it.
    EXPECT_EQ(f.requests.imageArgs(f.agent("chat")), QStringList());
    EXPECT_TRUE(f.requests.pendingImage());
    // Neither an agent nor a run folder: no addressee.
    ownTempFolder();
    EXPECT_EQ(f.requests.imageArgs(std::nullopt), QStringList());
    EXPECT_TRUE(f.requests.pendingImage());
    // A run folder can stand in for the agent. This run was never created in the test, so its path
    // alone must be enough to tell that it belongs to chat.
    const QStringList args = f.requests.imageArgs(std::nullopt, f.data.runsDir("chat") + "/20260310-070000");
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(Files::read(args.at(1)), QByteArray("PNG"));
    // Calling imageArgs() directly starts no engine whose end would delete the file, so the test
    // removes it.
    QFile::remove(args.at(1));
}

TEST(Requests, AskAboutACaptureLeavesNoPictureBehind)
{
    RequestsFixture f;
    f.root.script("run", QJsonObject{{"id", "20260310-110000"}});
    // The assistant is chosen although it comes second in the list, the same rule that attach()
    // follows.
    Answer a = await([&](auto s) { f.requests.askAbout({f.agent("helper"), f.agent("chat")}, "PNG", "What is this?", s); });
    EXPECT_EQ(a.runId, "20260310-110000");
    const QStringList args = f.lastArgs();
    // Five arguments and no --model, although the setting exists: unlike ask(), this request does
    // not add one.
    ASSERT_EQ(args.size(), 5);
    EXPECT_EQ(args.mid(0, 4), QStringList({"run", "chat", "What is this?", "--image"}));
    EXPECT_EQ(handedFiles(), QStringList());

    // No agent: nothing written, nothing started.
    const qsizetype before = f.root.calls().size();
    // The callback must be called here as well, without a run id; a caller waiting for it would
    // otherwise hang.
    a = await([&](auto s) { f.requests.askAbout({}, "PNG", "What is this?", s); });
    EXPECT_FALSE(a.runId);
    EXPECT_EQ(f.root.calls().size(), before);
    EXPECT_EQ(handedFiles(), QStringList());

    // A failing engine: no run id, and the picture is still deleted.
    f.root.script("run", QJsonObject{{"exit", 1}});
    a = await([&](auto s) { f.requests.askAbout({f.agent("chat")}, "PNG", "Again?", s); });
    EXPECT_FALSE(a.runId);
    EXPECT_EQ(handedFiles(), QStringList());
}

TEST(Requests, AFailedStartAnswersNothingAndLeavesNoFiles)
{
    RequestsFixture f;
    // Points at a folder without an engine, so every start fails. The second Requests shares the
    // fixture's runs but has its own waiting picture.
    EngineLauncher nowhere(TestHome::path() + "/no-engine", {});
    Requests requests(nowhere, f.runs);
    // With a picture waiting, ask() below has to write a file before the start fails, which gives
    // it something to clean up.
    requests.attach({f.agent("chat")}, "PNG");
    // Between them these cover a waiting picture, a picture passed in directly, a context file and
    // a request without any file. Each must answer exactly once and leave nothing behind.
    for (const auto& request : std::initializer_list<std::function<void(EngineLauncher::Started)>>{
             [&](auto s) { requests.ask(f.agent("chat"), "Hi", s); },
             [&](auto s) { requests.askAbout({f.agent("chat")}, "PNG", "What?", s); },
             [&](auto s) { requests.chatAbout(f.agent("mission-x"), "Hi", s); },
             [&](auto s) { requests.pull(f.agent("mission-x"), s); },
         }) {
        const Answer a = await(request);
        EXPECT_EQ(a.calls, 1);
        EXPECT_FALSE(a.runId);
        EXPECT_EQ(handedFiles(), QStringList());
    }
    EXPECT_TRUE(TestHome::readLog().contains(" vesk failed to start: "));
}

TEST(Requests, HandedFilesArePrivate)
{
    const QString folder = ownTempFolder();
    const auto picture = HandedFiles::picture("PNG");
    // The two bytes are one accented letter in UTF-8; reading them back unchanged shows that the
    // context is written in that encoding.
    const auto context = HandedFiles::context(QString::fromUtf8("Caf\xC3\xA9"));
    ASSERT_TRUE(picture && context);
    EXPECT_EQ(QFileInfo(*picture).path(), folder);
    // The exact shape matters beyond this test: the sweep for leftovers knows files by such names,
    // capitals included, and leaves one of another shape where it is.
    EXPECT_TRUE(QFileInfo(*picture).fileName().contains(QRegularExpression("^vesk-shot-[0-9A-F]{8}-([0-9A-F]{4}-){3}[0-9A-F]{12}\\.png$")));
    EXPECT_TRUE(QFileInfo(*context).fileName().contains(QRegularExpression("^vesk-context-[0-9A-F-]{36}\\.md$")));
    EXPECT_EQ(Files::read(*context), QByteArray("Caf\xC3\xA9"));
    for (const QString& file : {*picture, *context}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mode also holds the kind of file, so it is masked down to the permission bits. 0600
        // lets the owner read and write and gives group and others nothing.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }
    // A temporary folder that is not there gives no file, not one in "/".
    qputenv("TMPDIR", QFile::encodeName(TestHome::path() + "/gone"));
    EXPECT_FALSE(HandedFiles::picture("PNG"));
    EXPECT_FALSE(HandedFiles::context("text"));
}

TEST(Requests, TemporaryFilesLeftByADeadProgramAreRemovedAtStart)
{
    const QString folder = ownTempFolder();
    // Taken once and used both for dating the files and for the sweep, so a slow test cannot push
    // a file over the limit.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString uuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    // Makes a file that looks ageSeconds old. A link gets no age, because utimensat() without
    // flags follows links and would try to change /dev/null itself.
    auto place = [&](const QString& name, qint64 ageSeconds, bool asLink = false) {
        const QString path = folder + "/" + name;
        if (asLink) {
            EXPECT_EQ(::symlink("/dev/null", QFile::encodeName(path).constData()), 0);
            return;
        }
        // Written first and dated afterwards, since writing sets the time to the present.
        EXPECT_TRUE(Files::writeAtomic(path, "x", Files::Private));
        const qint64 when = now.toSecsSinceEpoch() - ageSeconds;
        // The first entry is the time of last access, the second that of last modification.
        const timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    // The age limit of the sweep. Files are placed 60 seconds to either side of it, or at three
    // times the limit where the name alone should save them.
    const qint64 day = HandedFiles::leftoverSeconds;
    // Some names are made with small letters in the id. The sweep has to know which is which, as
    // the near misses below show.
    const QString small = uuid.toLower();
    // Every temporary name the program makes, left by a program that died.
    const QStringList ours{"vesk-shot-" + uuid + ".png",
                           "vesk-context-" + uuid + ".md",
                           "vesk-warm-" + uuid + ".md",
                           "vesk-warm-" + uuid + ".png",
                           "vesk-voice-" + uuid + ".md",
                           "vesk-voice-" + uuid + ".wav",
                           "vesk-telegram-" + uuid + ".md",
                           "vesk-dm-" + uuid + ".md",
                           "vesk-phone-" + uuid + ".md",
                           "vesk-phone-" + uuid + ".wav",
                           "vesk-tg-" + uuid + ".ogg",
                           "vesk-tg-" + uuid + ".wav",
                           "vesk-say-" + small + ".wav",
                           "vesk-camera-" + uuid + ".png",
                           "vesk-screen-" + uuid + ".png",
                           "vesk-guide-" + uuid + ".png",
                           "vesk-guide-check-" + uuid + ".png",
                           "vesk-guide-check-" + uuid + ".md",
                           "vesk-" + small + ".png",
                           "vesk-reply-4242-3.md",
                           "Quindle setup 0A1B.command"};
    for (const QString& name : ours) place(name, day + 60);
    // The name fits and the file is 60 seconds short of the limit, so its age alone keeps it.
    place("vesk-context-1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.md", day - 60);  // a run that may still read it
    place("vesk-context-notes.md", 3 * day);                                      // not a handed name
    place("mine-" + uuid + ".png", 3 * day);
    place("vesk-shot-2A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.png", 0, true);         // a link, not ours to remove
    // Names close to ours that this program never makes.
    place("vesk-shot-0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9.png", 3 * day);  // small letters
    place("vesk-say-" + uuid + ".wav", 3 * day);                           // capitals
    place("vesk-shot-" + uuid + ".png.bak", 3 * day);
    place("vesk-warm-" + uuid + ".txt", 3 * day);
    place("vesk-screen-" + uuid + ".md", 3 * day);
    place("vesk-tg-" + uuid + ".OGG", 3 * day);
    place("vesk-shot-0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F.png", 3 * day);   // a digit short
    place("vesk-shot-0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9.png", 3 * day);  // not a dash
    place("vesk-shot-" + uuid + "0.png", 3 * day);                         // a digit more
    place("xvesk-shot-" + uuid + ".png", 3 * day);
    place("vesk-reply-4242-x.md", 3 * day);
    place("Quindle setup 0A1B2.command", 3 * day);
    // The folders of pictures sent through the clipboard: emptied of their pictures
    // and removed; one that holds something else keeps it, and stays.
    const auto folderOf = [&](const QString& name, const QStringList& files, qint64 ageSeconds) {
        const QString path = folder + "/" + name;
        EXPECT_TRUE(QDir().mkpath(path));
        // The files go in before the folder is dated, because adding a file renews the folder's
        // own time. They stay new themselves, so it is the folder's age that has to count.
        for (const QString& f : files) EXPECT_TRUE(Files::writeAtomic(path + "/" + f, "x", Files::Private));
        const qint64 when = now.toSecsSinceEpoch() - ageSeconds;
        const timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    folderOf("tavlin-send-" + uuid, {"picture-1.png", "picture-2.png"}, day + 60);
    folderOf("tavlin-send-check-" + uuid, {"picture-1.png"}, day + 60);
    // Old enough, but notes.txt is not one of ours. The picture beside it goes, while the folder
    // cannot be removed and so must not be reported as removed.
    folderOf("tavlin-send-1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", {"picture-1.png", "notes.txt"}, day + 60);
    // Too young by 60 seconds, so even its picture must stay.
    folderOf("tavlin-send-2A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", {"picture-1.png"}, day - 60);

    // The sweep returns the full paths of what it removed. Both lists are sorted before they are
    // compared, so its order does not matter.
    QStringList removed = HandedFiles::removeLeftovers(folder, now);
    removed.sort();
    QStringList wanted;
    for (const QString& name : ours) wanted << folder + "/" + name;
    // Just two of the four folders are expected; the pictures inside them are not reported one by
    // one.
    wanted << folder + "/tavlin-send-" + uuid << folder + "/tavlin-send-check-" + uuid;
    wanted.sort();
    EXPECT_EQ(removed, wanted);
    EXPECT_FALSE(QFileInfo::exists(folder + "/tavlin-send-" + uuid));
    EXPECT_EQ(QDir(folder + "/tavlin-send-1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9").entryList(QDir::Files), QStringList{"notes.txt"});
    EXPECT_TRUE(QFileInfo::exists(folder + "/tavlin-send-2A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9/picture-1.png"));
    // System is needed to list the link, because its target /dev/null is a device and not a plain
    // file. Hidden makes sure that no dotted file goes unnoticed.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    left.sort();
    // Naming everything that stays, and not just counting it, shows a wrongly deleted file and a
    // wrongly kept one alike.
    QStringList kept{"mine-" + uuid + ".png",
                     "vesk-context-1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.md",
                     "vesk-context-notes.md",
                     "vesk-shot-2A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.png",
                     "vesk-shot-0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9.png",
                     "vesk-say-" + uuid + ".wav",
                     "vesk-shot-" + uuid + ".png.bak",
                     "vesk-warm-" + uuid + ".txt",
                     "vesk-screen-" + uuid + ".md",
                     "vesk-tg-" + uuid + ".OGG",
                     "vesk-shot-0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F.png",
                     "vesk-shot-0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9.png",
                     "vesk-shot-" + uuid + "0.png",
                     "xvesk-shot-" + uuid + ".png",
                     "vesk-reply-4242-x.md",
                     "Quindle setup 0A1B2.command"};
    kept.sort();
    EXPECT_EQ(left, kept);
}

// Alone, the program takes every leftover from before its start, however new; the
// same files are kept by the sweep of old ones alone.
TEST(Requests, AloneTheSweepTakesLeftoversOfAnyAge)
{
    const QString folder = TestHome::path() + "/tmp-any-age";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString uuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    const QStringList names{"vesk-voice-" + uuid + ".md", "vesk-screen-" + uuid + ".png", "vesk-phone-" + uuid + ".md",
                            "vesk-tg-" + uuid + ".wav"};
    for (const QString& name : names) {
        const QString path = folder + "/" + name;
        ASSERT_TRUE(Files::writeAtomic(path, "x", Files::Private));
        // A minute old: far too new for the sweep by age, yet older than the bound given to the
        // second sweep.
        const qint64 when = now.toSecsSinceEpoch() - 60;
        const timespec times[2] = {{time_t(when), 0}, {time_t(when), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    EXPECT_TRUE(HandedFiles::removeLeftovers(folder, now).isEmpty());
    // A file of this start, newer than the bound, stays.
    const QString mine = folder + "/vesk-voice-1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.md";
    ASSERT_TRUE(Files::writeAtomic(mine, "x", Files::Private));
    // The bound lies ten seconds back. The four files from 60 seconds ago fall before it and go;
    // the one just written falls after it and stays.
    EXPECT_EQ(HandedFiles::removeLeftoversBefore(folder, now.addSecs(-10)).size(), names.size());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(mine).fileName()});
}

TEST(Requests, StopEndsWhatTheAgentsRunsLeftRunningOnceTheEngineHadItsSay)
{
    RequestsFixture f;
    // The wait between the engine's stop and the ending of processes runs on this clock, so it
    // passes only when the test advances it.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ClockTimers timers(clock);
    // Has to be set before the first stop, or the grace period would be measured in real time.
    f.launcher.setScheduleForTesting(timers.schedule());
    const QString pidsFile = TestHome::path() + "/engine-pids";
    // From here on each of these three commands starts an engine that keeps running with its
    // children and writes their process ids to the file.
    ASSERT_TRUE(ShellEngine::install(f.root.path(), pidsFile, {"run", "pull", "follow"}));
    // A run of each of three agents, each engine still running with children of
    // its own; the helper's follows a run of its that was not started here.
    f.requests.ask(f.agent("chat"), "hello");
    // Five ids per start. Checking for them before the next start fixes their order in the file: 0
    // to 4 belong to chat, 5 to 9 to mission-x and 10 to 14 to helper.
    ASSERT_EQ(ShellEngine::pids(pidsFile, 5).size(), 5);
    f.requests.pull(f.agent("mission-x"));
    ASSERT_EQ(ShellEngine::pids(pidsFile, 10).size(), 10);
    f.data.run("helper", "20260301-080000").status("done");
    f.load("helper");
    // Started at the launcher and not through requests. The command names a run and not its agent,
    // so stopping the helper has to connect the two by that id.
    f.launcher.vesk({"follow", "20260301-080000", "more"});
    const QList<qint64> pids = ShellEngine::pids(pidsFile, 15);
    ASSERT_EQ(pids.size(), 15);

    // The number is where the agent's five process ids begin in the list.
    for (const auto& [agent, first] : {std::pair{"chat", 0}, std::pair{"helper", 10}}) {
        SCOPED_TRACE(agent);
        bool stopped = false;
        f.requests.stop(f.agent(agent), [&stopped](const std::optional<QString>&) { stopped = true; });
        // This waits in real time for the stop command to end; the test's clock stands still
        // meanwhile, so the grace period cannot run out early.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stopped; }, 60000));
        // The engine's stop had its say; its grace is still to run.
        for (const qint64 pid : pids.mid(first, 5)) EXPECT_FALSE(ShellEngine::gone(pid)) << pid;
        // Moving the clock by the whole grace period sets off the timer that ends whatever is
        // still running.
        timers.advance(EngineLauncher::stopGraceMs);
        EXPECT_EQ(ShellEngine::left(pids.mid(first, 5)), QList<qint64>());
    }
    // The other agent's run goes on.
    for (const qint64 pid : pids.mid(5, 5)) EXPECT_FALSE(ShellEngine::gone(pid)) << pid;
    f.requests.stop(f.agent("mission-x"));
    // No callback was passed this time, so a waiting timer is the sign that the stop command has
    // ended and the grace period has begun.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timers.pending() == 1; }, 60000));
    timers.advance(EngineLauncher::stopGraceMs);
    EXPECT_EQ(ShellEngine::left(pids), QList<qint64>());
    // A failed EXPECT lets the test go on, so any process that survived is ended here and does not
    // outlive the test.
    ShellEngine::killAll(pids);
    // The timers were declared after the fixture and are destroyed before it, so the launcher
    // should have nothing left running by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.launcher.busy() == 0; }, 60000));
}
