/*
 * Checks the command-line developer modes at two levels. The first tests read the mode table and
 * its matching rule in this process; the later ones start the real program with a mode's flag and
 * compare what it prints, its exit status and what it leaves on disk. Those runs share the test
 * home: a test lays down agents, runs and people there first, the child process reads them, and
 * the test then looks at the same folders and log. The child runs on Qt's offscreen platform, so
 * no display is needed.
 */
#include "shell/DeveloperModes.h"
#include "base/Files.h"
#include "base/Proc.h"
#include "platform/Defaults.h"
#include "teamchat/chats/GroupRoster.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/LoopbackHttp.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest/QTest>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Pins the table row by row, in sequence and not just as a set. Order matters because a command
// line holding two mode flags goes to the mode that stands first in the table, as the ring check
// test further down shows with --adopt and --ring-check.
TEST(DeveloperModes, TheModesInTheOrderTheyAreTried)
{
    // A new mode needs a row here at the same position as in the table. The number is how many
    // values must follow the flag: --render has 2, for a scene and a file, while --transcribe
    // takes values but has 0, so it matches with none given.
    struct Row { const char* flag; bool takesValues; int needs; bool lineBuffered; } rows[] = {
        {"--serve-test", true, 1, true},      {"--ring-check", true, 1, true},    {"--transcribe", true, 0, true},
        {"--picture-labels", false, 0, false}, {"--lens-check", false, 0, false},  {"--talk-check", false, 0, false},
        {"--render-status", true, 2, true},   {"--time-agents", false, 0, true},  {"--send-check", false, 0, true},
        {"--render-enhance", true, 2, true},  {"--guide-sim", true, 1, true},     {"--guide-check", true, 3, true},
        {"--render", true, 2, false},         {"--group-pick", true, 1, true},    {"--say", true, 1, false},
        {"--adopt", false, 0, false},         {"--install-kokoro", false, 0, true},
    };
    const QList<DevMode>& table = DeveloperModes::table();
    // A fatal check, because the loop below indexes both lists with the same i and would read past
    // the end of the shorter one.
    ASSERT_EQ(table.size(), int(std::size(rows)));
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].flag, rows[i].flag) << i;
        EXPECT_EQ(table[i].takesValues, rows[i].takesValues) << rows[i].flag;
        EXPECT_EQ(table[i].needs, rows[i].needs) << rows[i].flag;
        EXPECT_EQ(table[i].lineBuffered, rows[i].lineBuffered) << rows[i].flag;
    }
    // The ports are checked.
    for (const char* flag : {"--serve-test", "--ring-check"}) {
        const DevMode& mode = *std::find_if(table.begin(), table.end(), [&](const DevMode& m) { return m.flag == flag; });
        // Fatal as well: a mode may come without this check, and the two calls below need one to
        // be there.
        ASSERT_TRUE(mode.accepts) << flag;
        EXPECT_TRUE(mode.accepts({"8787"}));
        EXPECT_FALSE(mode.accepts({"http"}));
    }
}

// The flag may stand behind other arguments, here --verbose, but has to equal a whole argument: a
// value joined with an equals sign, other capitals or missing dashes give no match.
TEST(DeveloperModes, TimeAgentsIsPickedByItsExactFlag)
{
    const auto match = DevMode::pick(DeveloperModes::table(), {"--verbose", "--time-agents"});
    ASSERT_TRUE(match);
    EXPECT_EQ(match->mode->flag, "--time-agents");
    for (const QStringList& arguments : QList<QStringList>{{}, {"--time-agents=1"}, {"--Time-Agents"}, {"time-agents"}})
        EXPECT_FALSE(DevMode::pick(DeveloperModes::table(), arguments)) << arguments.join(' ').toStdString();
    // Nothing runs when no mode matches.
    EXPECT_FALSE(DeveloperModes::run({"--mission", "x"}));
}

// Runs the mode twice over the same data folder. The first run must create the person and the
// second must find the work done, so the checks after it prove that nothing was printed, added or
// set up again.
TEST(DeveloperModes, AdoptInTheProgramGivesAnOlderLeadAPersonOnce)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-news", QJsonObject{{"title", "Morning news"}});
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");

    // waitFor keeps this thread's event loop turning until the child has ended, so the output and
    // the files are complete when the next line reads them.
    const ProcResult first = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--adopt"}, options));
    ASSERT_TRUE(first.ok()) << first.err.toStdString();
    // A plain mission's lead seat is called "Agent".
    const QRegularExpression line("^people: mission-news's Agent is now (agent-[0-9a-f]{4})\n$");
    const auto match = line.match(first.out);
    ASSERT_TRUE(match.hasMatch()) << first.out.toStdString();
    // The id differs from run to run, so it is taken from the printed line. The person's file, the
    // persona folder and the mission's lead field are then checked against this one id.
    const QString id = match.captured(1);
    EXPECT_TRUE(QFileInfo::exists(data.path() + "/people/" + id + ".json"));
    EXPECT_TRUE(QFileInfo::exists(data.agents() + "/person-" + id + "/persona.md"));
    const QByteArray mission = Files::read(data.agentDir("mission-news") + "/mission.json").value_or("");
    EXPECT_TRUE(mission.contains("\"lead\": \"" + id.toUtf8() + "\"")) << mission.toStdString();
    EXPECT_TRUE(TestHome::readLog().contains(match.captured(0)));
    // The saved mission's engine set-up ran before the mode ended.
    const QStringList init{"mission-init", "mission-news"};
    EXPECT_EQ(root.callArgs().count(init), 1);
    EXPECT_TRUE(TestHome::readLog().contains("vesk mission-init exit=0"));

    // The mission now has a lead, so this run prints nothing. One file in the people folder and a
    // mission-init count still at 1 show that it made no second person and saved no mission anew.
    const ProcResult second = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--adopt"}, options));
    ASSERT_TRUE(second.ok()) << second.err.toStdString();
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(QDir(data.path() + "/people").entryList(QDir::Files).size(), 1);
    EXPECT_EQ(root.callArgs().count(init), 1);
}

// Checks the choice of who answers, message by message. Anna's one source is reddit, and the
// question about reddit goes to her; the last message names two members and gets both, in the
// order they are named.
TEST(DeveloperModes, GroupPickInTheProgramListsWhoAnswersInEachGroup)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    data.person("anna", DataFolder::personObject("anna", "Anna", {{"sources", QJsonObject{{"reddit", QJsonArray{"r/books"}}}}}));
    data.agent("chat").agent("person-anna");
    // A one-to-one chat is no group and is not listed.
    data.run("chat", "20260302-080000", "Hello").status("done").kind("dm").file("dm", "mirel\n");
    // One group message is stored as two runs, one under each member's agent. The group file with
    // the same id ties them together; the chat above has only a dm file and so stays out of the
    // list.
    data.run("chat", "20260303-090000", "Hi all").status("done").kind("dm").file("dm", "mirel\n").file("group", "group-0000000a\n");
    data.run("person-anna", "20260303-090001", "Hi all").status("done").kind("dm").file("dm", "person:anna\n").file("group", "group-0000000a\n");
    ASSERT_TRUE(GroupRoster::saveRoster("group-0000000a", {"person:anna", "mirel"}));
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");

    // Each argument after the flag is a message of its own and gives one line of output, in the
    // order given, beneath the group's heading.
    const ProcResult got = QCoro::waitFor(Proc::run(
        VESK_APP_PATH, {"--group-pick", "hey team", "anything new on reddit?", "remind me at noon", "ok", "@Mirel and @anna?"}, options));
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    EXPECT_EQ(got.out, "Anna & Mirel [Anna, Mirel]\n"
                       "  \"hey team\" → Mirel\n"
                       "  \"anything new on reddit?\" → Anna\n"
                       "  \"remind me at noon\" → Mirel\n"
                       "  \"ok\" → Anna\n"
                       "  \"@Mirel and @anna?\" → Mirel, Anna\n");
    // Without a message the mode does not match.
    EXPECT_FALSE(DevMode::pick(DeveloperModes::table(), {"--group-pick"}) &&
                 DevMode::pick(DeveloperModes::table(), {"--group-pick"})->mode->flag == "--group-pick");
}

// The ten lines are one count, eight timings and one quote round trip. With no runs stored the
// counts are 0, yet the timing lines must still appear, so a reader of the bench finds the same
// lines in the same places.
TEST(DeveloperModes, TeamChatBenchPrintsItsTenLinesOnAnEmptyDataFolder)
{
    EngineRoot root;
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render", "teamchat-bench", "/nowhere/x.png"}, options));
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    const QStringList lines = got.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10) << got.out.toStdString();
    EXPECT_EQ(lines[0], "runs: 0, Mirel: 0");
    const QStringList labels{"summaries, cold (window opens)", "thread Mirel", "summaries again (cached)",
                             "thread Mirel again (cached)", "80 lines: result", "80 lines: date",
                             "80 lines: rating+image", "80 lines: errorText"};
    // A label padded to 34 characters, a space, then the time set right in 8 characters with one
    // decimal. A time of 0.1 is three characters and gets five spaces before it; the size check
    // below holds the total at 8.
    const QRegularExpression timing("^(.{34}) ( {0,7}\\d+\\.\\d) ms$");
    for (int i = 0; i < labels.size(); ++i) {
        const auto m = timing.match(lines[i + 1]);
        ASSERT_TRUE(m.hasMatch()) << lines[i + 1].toStdString();
        EXPECT_EQ(m.captured(1).trimmed(), labels[i]);
        EXPECT_EQ(m.captured(2).size(), 8);
    }
    EXPECT_EQ(lines[9], "quote round trip: header=Replying to Lead quote=TL;DR: a quiet weekend. Second line rest=why quiet?");
}

// The menus need something to open on: the chat run gives both your message and Mirel's reply, and
// the mission's run gives the report. Your own message is the one whose menu has no Read Aloud.
TEST(DeveloperModes, TeamChatBenchPrintsTheThreeMessageMenus)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    data.agent("chat");
    data.run("chat", "20260310-090000", "Hi").status("done").result("Hello there.");
    data.mission("mission-m", QJsonObject{{"title", "Mission-of-the-morning-news"}});
    data.run("mission-m", "20260310-100000", "Pull").report("pull").result("Quiet weekend.");
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    // A folder that is there: the bench still writes no picture into it.
    const QString path = TestHome::path() + "/bench.png";
    const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--render", "teamchat-bench", path}, options));
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    // The pattern below follows from the 34-character label column: "thread " is 7 characters and
    // the cut title 20, which makes 27 and leaves 7 spaces of padding before the gap and the time.
    const QStringList lines = got.out.split('\n', Qt::SkipEmptyParts);
    // The mission's thread, its title cut to 20 characters.
    EXPECT_EQ(lines.filter(QRegularExpression("^thread Mission-of-the-morni {7}\\s+\\d+\\.\\d ms$")).size(), 1)
        << got.out.toStdString();
    const QStringList menus = lines.filter(QRegularExpression("^(Mirel's reply|your message|a report): "));
    EXPECT_EQ(menus, (QStringList{
                         "Mirel's reply: [reactions] | Reply… Copy Read Aloud Forward ▸(1) | Show Files in File Manager Delete…",
                         "your message: [reactions] | Reply… Copy Forward ▸(1) | Show Files in File Manager Delete…",
                         "a report: [reactions] | Reply… Copy Read Aloud Forward ▸(1) | Show Files in File Manager Delete…",
                     }))
        << got.out.toStdString();
}

// Guards the first start on a fresh folder: Anna is known only from her people file, and the group
// must still show her by name and not leave her out.
TEST(DeveloperModes, GroupPickSeesThePeopleOnItsFirstRun)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    // A fresh folder: the person's file, but no agent folder for the person yet.
    data.person("anna", DataFolder::personObject("anna", "Anna"));
    data.agent("chat");
    data.run("chat", "20260303-090000", "Hi all").status("done").kind("dm").file("dm", "mirel\n").file("group", "group-0000000a\n");
    ASSERT_TRUE(GroupRoster::saveRoster("group-0000000a", {"person:anna", "mirel"}));
    // Makes sure the starting state is the one under test; if the set-up above had made her agent
    // folder, the run below would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(data.agentDir("person-anna")));
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");

    const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--group-pick", "hey team"}, options));
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    EXPECT_EQ(got.out, "Anna & Mirel [Anna, Mirel]\n"
                       "  \"hey team\" → Mirel\n");
}

// The very first label has no line break before it, while the later ones begin with one, printed
// as \n inside the quotes. The second process starts with a line break and number 4, so the count
// must outlive the process that made it.
TEST(DeveloperModes, PictureLabelsPrintsThreeQuotedLabelsAndKeepsTheLastNumber)
{
    EngineRoot root;
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    const ProcResult first = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--picture-labels"}, options));
    ASSERT_TRUE(first.ok()) << first.err.toStdString();
    EXPECT_EQ(first.out, "\"🖼 1 \"\n\"\\n🖼 2 \"\n\"\\n🖼 3 \"\n");
    // Within 300 s the next run goes on from there.
    const ProcResult second = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--picture-labels"}, options));
    ASSERT_TRUE(second.ok()) << second.err.toStdString();
    EXPECT_EQ(second.out, "\"\\n🖼 4 \"\n\"\\n🖼 5 \"\n\"\\n🖼 6 \"\n");
    // The child processes wrote the number, so this process rereads the stored settings before
    // asking for it. Two runs of three labels make 6.
    Defaults::shared().reload();
    EXPECT_EQ(Defaults::shared().integer("pictures.n"), 6);
}

// The output shows the expanded text and the file in the trash shows the saved one: {n} is still
// there in the file and reads 1 in the output. The space at the end has to survive both.
TEST(DeveloperModes, LensCheckSavesExpandsAndTrashesTwoTestLenses)
{
    EngineRoot root;
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 60000;
    const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--lens-check"}, options));
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    EXPECT_EQ(got.out, "zzspace → \"🏞️ 1 \"\n"
                       "zzlines → \"first line\\n  indented second\\n\\nafter a blank \"\n");
    const QString lenses = TestHome::dataFolder() + "/lenses";
    EXPECT_FALSE(QFileInfo::exists(lenses + "/zzspace.md"));
    EXPECT_FALSE(QFileInfo::exists(lenses + "/zzlines.md"));
    const QString trash = TestHome::path() + "/.local/share/Trash/files";
    EXPECT_EQ(Files::contents(trash + "/zzspace.md").value(), QByteArray("# zzspace\n\n> test\n\n🏞️ {n} \n"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/zzlines.md"));
}

// Without a key nothing rings: the one line, then status 1 at once. The mode is
// picked by the table's order, also when a later mode comes first.
TEST(DeveloperModes, RingCheckWithoutAKeySaysWhyAndEndsWithStatusOne)
{
    EngineRoot root;
    for (const QStringList& command : QList<QStringList>{{"--ring-check", "0"}, {"--adopt", "--ring-check", "0"}}) {
        ProcOptions options;
        options.env.insert("QT_QPA_PLATFORM", "offscreen");
        options.timeoutMs = 60000;
        const ProcResult got = QCoro::waitFor(Proc::run(VESK_APP_PATH, command, options));
        const std::string where = command.join(' ').toStdString();
        // ok() does not fit here, since status 1 is the expected end. Checking the start and the
        // timeout first keeps a program that never ran or hung from being taken for one that
        // refused.
        ASSERT_TRUE(got.started) << where;
        ASSERT_FALSE(got.timedOut) << where;
        EXPECT_EQ(got.exitCode, 1) << where << got.err.toStdString();
        const QStringList lines = got.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << got.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith("pair code: ")) << where;
        EXPECT_EQ(lines[1], "ring: none | Needs the APNs key: put AuthKey_<KEYID>.p8 in ~/.vesk/apns | phones left: 0");
    }
    EXPECT_TRUE(TestHome::readLog().contains("ring: no APNs key\n"));
    // The refusal comes without a single call to the engine, also when --adopt stands on the
    // command line.
    EXPECT_TRUE(root.calls().isEmpty());
}

// With a key and a phone that takes the push, the line carries the call id and
// the program goes on serving (it would end with status 0 at the 40 s mark).
TEST(DeveloperModes, RingCheckThatRangKeepsServing)
{
    LoopbackHttp push;
    push.answer("/3/device/", LoopbackHttp::Reply{200, {}});
    const QString home = TestHome::dataFolder();
    QDir().mkpath(home + "/apns");
    // The push service takes tokens signed with ES256, which needs a key on the P-256 curve, so a
    // real one is made for the run instead of a file with made-up text.
    QProcess::execute("openssl", {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                                  home + "/apns/AuthKey_RING01.p8"});
    ASSERT_TRUE(QFileInfo::exists(home + "/apns/AuthKey_RING01.p8"));
    // One paired phone. Its voip value, ab12, is the push token and comes back as the last part of
    // the request path checked at the end.
    const QJsonArray devices{QJsonObject{{"device_id", "dev-1"}, {"token_sha256", QString(64, 'a')}, {"device_name", "Desk iPhone"},
                                         {"paired_at", 1767225600.0}, {"last_seen", 1767225600.0}, {"voip", "ab12"},
                                         {"voip_env", "development"}}};
    ASSERT_TRUE(Files::writeAtomic(home + "/olvek/devices.json", QJsonDocument(devices).toJson(), Files::Private));

    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    // Sends the push to the local server above, which answers 200 for paths under /3/device/, in
    // place of the real service.
    options.env.insert("VESK_APNS_URL", push.base());
    options.timeoutMs = 60000;
    QString ringLine;
    bool runningAfter = false;
    // Declared ahead of the callbacks, which hold it by reference. It is null until start returns,
    // hence the checks before it is used.
    Proc* child = nullptr;
    bool ended = false;
    // The line has to arrive while the child still runs, which is why the table marks this mode as
    // line buffered: output held back until exit would make the running check fail.
    options.onOutLine = [&](const QString& line) {
        if (!line.startsWith("ring: ")) return;
        ringLine = line;
        // Read before the kill on the next line; the other way round it could report the test's
        // own kill as the program having stopped.
        runningAfter = child && child->running();
        if (child) child->kill();
    };
    child = Proc::start(VESK_APP_PATH, {"--ring-check", "0"}, options, [&](const ProcResult&) { ended = true; });
    // Turns the event loop so that the local server can answer and the callbacks can run. It waits
    // for the end callback, not just the ring line, because the callbacks use this function's
    // variables.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 60000));
    EXPECT_TRUE(QRegularExpression("^ring: [0-9a-f]{32} \\| Ringing your iPhone\u2026 \\| phones left: 1$").match(ringLine).hasMatch())
        << ringLine.toStdString();
    EXPECT_TRUE(runningAfter);
    // Exactly one push for the one phone; fatal, as the next line reads the first request.
    ASSERT_EQ(push.requests.size(), 1);
    EXPECT_EQ(push.requests[0].url.path(), "/3/device/ab12");
}
