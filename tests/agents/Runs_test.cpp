/*
 * Checks how a run's folder on disk becomes a run record, and what the record, the run index, the
 * store and a conversation then answer from it. The usual path is that a DataFolder builder writes
 * small files into a run folder, the folder is read, and fields or accessors are compared with
 * expected values. A run that reads as working is also checked against its process id, which real
 * children, a fake process table or a scripted engine supply here. The dates expected in UTC hold
 * only while the local time zone is that of Paris.
 */
#include "agents/AgentStore.h"
#include "agents/Conversation.h"
#include "agents/EngineContract.h"
#include "agents/RunReader.h"
#include "base/Proc.h"
#include "base/Files.h"
#include "base/Text.h"
#include "support/Child.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeProcesses.h"
#include "support/QtPrinting.h"
#include "support/ReadWord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <qcoro/qcorotask.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Inside a test body `Run` names the test's own member function.
using RunRecord = ::Run;

// Builds an expected record by hand, so a test can compare it whole with one read from disk. The
// id is set before setDir(), the same order the folder test below uses, and an empty optional
// stands for a small file that is not there.
static RunRecord record(const QString& id, const QString& dir, const QString& status, const QString& question, bool seen,
                        std::optional<QString> resume, std::optional<QString> session, std::optional<QString> kind)
{
    RunRecord r;
    r.id = id;
    r.setDir(dir);
    r.status = status;
    r.question = question;
    r.seen = seen;
    r.resume = std::move(resume);
    r.sessionID = std::move(session);
    r.kind = std::move(kind);
    return r;
}

namespace {

// A process id that no process holds any more.
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForFinished();
    // Qt reports process id 0 once no process is running, and 0 would mean a process group to the
    // system, so a positive number is given in its place.
    return p.processId() > 0 ? p.processId() : 999999;
}


// Reads the folder again on every call, so a test can change one file and ask at once. A folder
// that is not a run gives a readable word instead of a crash on an empty optional, and the
// comparison then fails with that word in its message.
QString statusOf(DataFolder::RunFolder& run)
{
    const auto r = run.read();
    return r ? r->status : QStringLiteral("(not a run)");
}

}  // namespace

// The status is derived in two steps: the text of the status file, or "working" when there is
// none, and then, for a working run only, a look at the process in the pid file.
TEST(Runs, StatusAndDiedCheck)
{
    DataFolder data;
    auto run = data.run("chat", "20261003-081822-a");
    EXPECT_EQ(statusOf(run), "working");  // no status file

    run.status("done");
    EXPECT_EQ(statusOf(run), "done");
    run.status("  cancelled \n");
    EXPECT_EQ(statusOf(run), "cancelled");

    // With the status file gone the run counts as working again, which is what brings the process
    // check into play. Nothing writes "died" to the folder; it is worked out while reading.
    run.remove("status").pid(deadPid());
    EXPECT_EQ(statusOf(run), "died");
    // A finished status is never checked against the process.
    run.status("done");
    EXPECT_EQ(statusOf(run), "done");

    run.status("working");
    // Text that does not give a usable process id leaves nothing to check, so the run stays
    // working. 99999999999 belongs there because it is above 2147483647, the largest 32-bit
    // process id. 0 and -1 do parse as numbers, but not as one process.
    struct { const char* pid; const char* status; } table[] = {
        {"", "working"}, {"123abc", "working"}, {"12 34", "working"}, {"99999999999", "working"}, {"+", "working"},
        // No process group can be the run's own process.
        {"0", "died"}, {"-1", "died"}};
    for (const auto& row : table) {
        run.file("pid", row.pid);
        EXPECT_EQ(statusOf(run), row.status) << "pid " << row.pid;
    }
    // A leading plus sign is read as part of the number. Were it refused, the run would stay
    // "working" like the lone "+" above.
    run.file("pid", "+" + QByteArray::number(deadPid()));
    EXPECT_EQ(statusOf(run), "died");
}

// A status file holding nothing but white space counts as a missing one, and the run still goes
// through the process check.
TEST(Runs, EmptyStatusFileIsStillWorking)
{
    DataFolder data;
    auto run = data.run("chat", "20261003-081822");
    run.file("status", "  \n");
    EXPECT_EQ(statusOf(run), "working");
    run.pid(deadPid());
    EXPECT_EQ(statusOf(run), "died");
}

// Process ids are reused, so a live process is not proof enough: it must also be the engine. Here
// the id belongs to a running sleep command, and the run is still reported as died.
TEST(Runs, LiveProcessOfAnotherProgramIsDied)
{
    DataFolder data;
    Child sleeper(QStringLiteral("sleep"), {QStringLiteral("60")});
    // A child that failed to start must stop the test here, because an id of 0 also reads as
    // "died" and the last check would pass for the wrong reason.
    ASSERT_GT(sleeper.pid(), 0);
    auto run = data.run("chat", "20261003-081822");
    run.status("working").pid(sleeper.pid());
    EXPECT_EQ(statusOf(run), "died");
}

// Starts two shells whose program is the same and whose scripts differ, so only the script's name
// in the command line can tell them apart. The scripts run a further command after sleep, which
// keeps the shell itself alive while it waits.
TEST(Runs, EngineRunningUnderAnInterpreterIsAlive)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/runcheck-XXXXXX"));
    ASSERT_TRUE(dir.isValid());

    // /proc/<pid>/exe of a script is its interpreter; the script names the engine.
    const QByteArray script = "sleep 60\nexit 0\n";
    QDir().mkpath(dir.path() + "/bin");
    // The shell reads these files as its argument, so they need no execute permission.
    Files::writeAtomic(dir.path() + "/bin/vesk", script);
    Files::writeAtomic(dir.path() + "/bin/helper", script);
    Child engine(QStringLiteral("/bin/sh"), {dir.path() + "/bin/vesk", QStringLiteral("run"), QStringLiteral("chat")});
    // The other script is named relative to its folder: the test's temporary folder may
    // itself name an engine, and the script's own name is what is checked.
    const QByteArray folder = QFile::encodeName(dir.path());
    // The folder name is encoded before the child starts, which leaves only chdir() and _exit()
    // for the callback. POSIX allows both between fork and exec, where allocating memory or
    // running exit handlers could go wrong.
    Child other(QStringLiteral("/bin/sh"), {QStringLiteral("bin/helper")}, [folder] {
        if (::chdir(folder.constData()) != 0) ::_exit(127);
    });
    ASSERT_GT(engine.pid(), 0);
    ASSERT_GT(other.pid(), 0);

    EXPECT_TRUE(RunReader::running(engine.pid()));
    EXPECT_FALSE(RunReader::running(other.pid()));

    DataFolder data;
    auto run = data.run("chat", "20261003-081822");
    // No status file is written, so the run counts as working by default and the answer depends on
    // the process id alone.
    run.pid(engine.pid());
    EXPECT_EQ(statusOf(run), "working");
    run.pid(other.pid());
    EXPECT_EQ(statusOf(run), "died");
}

// Runs the same check against made-up processes, which covers cases a test cannot bring about
// reliably, such as a process whose details are unreadable. Each row is asked twice: directly
// through running(), and through the status of a run that carries the same id.
TEST(Runs, DiedCheckAsksTheProcessesService)
{
    FakeProcesses processes;
    const QList<QByteArray> shell{"/bin/sh", "/home/u/.vesk/bin/vesk", "run"};
    // An empty program or argument list means that it could not be read. The two cases differ: an
    // unreadable program gives the benefit of the doubt and counts as running, while a known
    // interpreter with unreadable arguments does not.
    struct Case {
        const char* what;
        std::optional<QByteArray> program;
        std::optional<QList<QByteArray>> arguments;
        bool running;
    } cases[] = {
        {"the engine itself", QByteArray("/opt/vesk/bin/vesk"), std::nullopt, true},
        {"an interpreter running the engine", QByteArray("/usr/bin/dash"), shell, true},
        {"another program", QByteArray("/usr/bin/sleep"), QList<QByteArray>{"sleep", "60"}, false},
        {"an interpreter whose command line cannot be read", QByteArray("/usr/bin/dash"), std::nullopt, false},
        // Another account's process: we may not signal it nor read its program.
        {"a process we may not look into", std::nullopt, std::nullopt, true},
    };
    DataFolder data;
    auto run = data.run("chat", "20261003-081822");
    run.status("working").pid(4242);
    for (const auto& c : cases) {
        // The same id is added for each row, so a later entry has to replace the earlier one;
        // otherwise the third row would still see the engine from the second.
        processes.add(4242, {QStringLiteral("1"), c.program, c.arguments});
        EXPECT_EQ(RunReader::running(4242), c.running) << c.what;
        EXPECT_EQ(statusOf(run), c.running ? "working" : "died") << c.what;
    }
    // Now there is no process with this id at all, which is different from one that cannot be
    // looked into: this one counts as ended.
    processes.end(4242);
    EXPECT_FALSE(RunReader::running(4242));
    EXPECT_EQ(statusOf(run), "died");
}

// The question is the text of input.md with the white space around it removed. Comparing whole
// records also catches a field that was filled although its file does not exist.
TEST(Runs, RecordFields)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822", "  What's new?\n\n");
    EXPECT_EQ(*folder.read(),
              (record("20261003-081822", folder.dir(), "working", "What's new?", false, {}, {}, {})));

    folder.seen().resume(" s0 ").sessionID("s1").kind("chat").status("done");
    EXPECT_EQ(*folder.read(), (record("20261003-081822", folder.dir(), "done", "What's new?", true, "s0", "s1", "chat")));

    // An empty file gives empty text, not absence.
    folder.file("kind", "");
    // An optional without a value is unequal to any text, even empty text, so this fails if the
    // empty file is taken for a missing one.
    EXPECT_EQ(folder.read()->kind, QString());

    // input.md is what makes a folder a run. Without it, or with bytes that are not valid UTF-8,
    // as FF and FE below, there is no record at all, not even one with an empty question.
    folder.remove("input.md");
    EXPECT_FALSE(folder.read());
    folder.file("input.md", "\xff\xfe bad");
    EXPECT_FALSE(folder.read());
}

// The small files are trimmed as text is: ASCII white space and white space beyond it.
TEST(Runs, FolderSetWholeComesBackWhole)
{
    // The folders cover a last part equal to the id, the same directly under the root, the id with
    // no slash before it, a last part that is not the id, and no folder. For the empty one,
    // file("input.md") gives "/input.md".
    for (const QString& dir : {QString("/data/agents/chat/runs/20261003-081822"), QString("/20261003-081822"),
                               QString("20261003-081822"), QString("/data/runs/other-name"), QString()}) {
        RunRecord run;
        run.id = "20261003-081822";
        run.setDir(dir);
        EXPECT_EQ(run.dir(), dir);
        EXPECT_EQ(run.file("input.md"), dir + "/input.md");
        RunRecord same;
        same.id = run.id;
        same.setDir(dir);
        // Records with the same id and folder must compare equal whatever the shape of the folder,
        // as the store relies on comparing tables to tell whether anything changed.
        EXPECT_EQ(run, same);
    }
}

// The order comes from the ids, not from when the folders were made: the newest id is created
// second here. A folder without input.md and a plain file beside the runs are passed over without
// an error.
TEST(Runs, LoadsNewestFirstAndSkipsStrays)
{
    DataFolder data;
    data.run("chat", "20261003-081822").status("done");
    data.run("chat", "20261004-090000").status("done");
    data.run("chat", "20260101-000000-b").status("done");
    data.run("chat", ".hidden").remove("input.md");
    Files::writeAtomic(data.runsDir("chat") + "/notes.txt", "stray");

    AgentStore store(data.path(), "/nonexistent");
    QStringList ids;
    for (const RunRecord& r : store.runIndex().load(data.runsDir("chat"))) {
        ids << r.id;
        EXPECT_EQ(r.dir(), data.runsDir("chat") + "/" + r.id);
        EXPECT_EQ(r.file("status"), r.dir() + "/status");
        EXPECT_EQ(r.status, "done");
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(ids, (QStringList{"20261004-090000", "20261003-081822", "20260101-000000-b"}));
    // An agent without a runs folder gives an empty list, not a failure.
    EXPECT_TRUE(store.runIndex().load(data.runsDir("nobody")).isEmpty());
}

// The index keeps finished runs, with "died" counted among them, and reads the working ones again
// on each load. A run with an empty status file counts as working, so it is not kept either.
TEST(Runs, FinishedRunsComeFromTheCache)
{
    DataFolder data;
    auto done = data.run("chat", "20261003-081822", "first");
    done.status("done");
    auto died = data.run("chat", "20261003-081900");
    died.pid(deadPid());
    auto going = data.run("chat", "20261003-082000", "going");
    going.status("working");
    auto blank = data.run("chat", "20261003-083000");
    blank.file("status", "");

    AgentStore store(data.path(), "/nonexistent");
    const QString runs = data.runsDir("chat");
    auto first = store.runIndex().load(runs);
    // Newest first, the positions are: 0 the run with the empty status file, 1 the one in
    // progress, 2 the died one, 3 the finished one. The later checks use the same positions.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[2].status, "died");

    // Served from the cache: a finished run's folder is not read again…
    done.file("input.md", "changed");
    // The file now says "done", yet the next load must still give "died", since that status was
    // kept from the first load.
    died.status("done");
    // …while working runs are.
    going.file("input.md", "still going").status("done");
    blank.status("done");

    const auto second = store.runIndex().load(runs);
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(second[3].question, "first");
    EXPECT_EQ(second[2].status, "died");
    EXPECT_EQ(second[1].question, "still going");
    EXPECT_EQ(second[1].status, "done");
    EXPECT_EQ(second[0].status, "done");

    // Dropping a run from the cache makes the next load read it again.
    done.seen();
    EXPECT_FALSE(store.runIndex().load(runs)[3].seen);
    // drop() takes the run's folder, not its id. Code that changes a finished run's files has to
    // call it, or loads keep giving the old record: the seen mark written above stays invisible
    // until here.
    store.runIndex().drop(done.dir());
    EXPECT_TRUE(store.runIndex().load(runs)[3].seen);
    EXPECT_EQ(store.runIndex().load(runs)[3].question, "changed");

    // A run folder that is gone is dropped, and a new one with its name is read afresh.
    QDir(done.dir()).removeRecursively();
    // This load sees that the folder is missing. The run created next has the same id and so the
    // same path, and must not bring back the earlier question "changed".
    EXPECT_EQ(store.runIndex().load(runs).size(), 3);
    data.run("chat", "20261003-081822", "again").status("done");
    EXPECT_EQ(store.runIndex().load(runs).last().question, "again");
}

// The start time is the first fifteen characters of the id, read as local time; a suffix such as
// "-x7" is ignored.
TEST(Runs, DateFromTheIdInLocalTime)
{
    const auto date = record("20261003-081822-x7", "", "", "", false, {}, {}, {}).date();
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, QDateTime(QDate(2026, 10, 3), QTime(8, 18, 22), Qt::LocalTime));
    EXPECT_EQ(date->toUTC(), QDateTime(QDate(2026, 10, 3), QTime(6, 18, 22), Qt::UTC));  // Paris, summer time
    // In winter Paris is one hour ahead of UTC instead of two, so 23:59:59 becomes 22:59:59 on the
    // same day.
    EXPECT_EQ((record("20260115-235959", "", "", "", false, {}, {}, {}).date()->toUTC()),
              QDateTime(QDate(2026, 1, 15), QTime(22, 59, 59), Qt::UTC));

    // The shape must match exactly and the values must exist: month 13 and hour 25 are refused.
    // The id that starts with a full-width 2 shows that digits must be ASCII, although Qt's own
    // isDigit() would accept that character.
    for (const char* id : {"20261003-08182", "20261003_081822", "2026100a-081822", "20261003-0818x2", "20261332-081822",
                           "20261003-251822", "２0261003-081822", ""})
        EXPECT_FALSE((record(QString::fromUtf8(id), "", "", "", false, {}, {}, {}).date())) << id;
}

TEST(Runs, ResultIsCleaned)
{
    DataFolder data;
    auto run = data.run("chat", "20261003-081822");
    // A {first|second} group on one line gives its first choice, the end-of-call mark is dropped,
    // and the text is trimmed and ended with one newline. Three newlines in a row become two in a
    // single pass: four give three, because the result is not looked at again. Invalid UTF-8 gives
    // no result.
    struct { QByteArray file; std::optional<QString> result; } table[] = {
        {"Hello {Nguyen|win} there.[[END_CALL]]\n\n\n\n\n", "Hello Nguyen there.\n"},
        {"a\n\n\n\nb", "a\n\n\nb\n"},
        {"a\n\n\nb", "a\n\nb\n"},
        {"  plain  ", "plain\n"},
        {"no brace a|b", "no brace a|b\n"},
        {"{two\nlines|x} stay", "{two\nlines|x} stay\n"},
        {"{a|b}{c|d}", "ac\n"},
        {"", "\n"},
        {"bad \xff byte", std::nullopt},
    };
    for (const auto& row : table) {
        run.file("result.md", row.file);
        EXPECT_EQ(run.read()->result(), row.result) << row.file.constData();
    }
    run.remove("result.md");
    // A missing file gives no result, while the empty file in the table gives a lone newline.
    // Callers can therefore tell "nothing written yet" from "written but empty".
    EXPECT_FALSE(run.read()->result());
}

TEST(Runs, AHugeResultIsReadOnlyByItsHead)
{
    DataFolder data;
    auto run = data.run("chat", "20261003-081822");
    // The head's last character is cut in two by the 1 MB read; then 64 MB of hole.
    constexpr qsizetype kResultHead = 1024 * 1024;
    // The 1048574 letters leave two bytes before the 1048576-byte limit, and the character that
    // follows takes four. The read therefore ends in the middle of it.
    const QByteArray head = QByteArray(kResultHead - 2, 'a') + "\xF0\x9F\x91\x8D tail";
    run.file("result.md", head);
    QFile file(run.dir() + QStringLiteral("/result.md"));
    ASSERT_TRUE(file.resize(qint64(64) << 20));
    const auto result = run.read()->result();
    ASSERT_TRUE(result);
    // The half character is dropped without failing the whole text, unlike the invalid byte in the
    // test above, and nothing after the limit appears.
    EXPECT_EQ(*result, QString(kResultHead - 2, QLatin1Char('a')) + QLatin1Char('\n'));
}

// The three values are independent: one that is missing or of the wrong type is absent without
// affecting the others. Milliseconds become seconds, so 1500 gives 1.5.
TEST(Runs, CostTokensAndSecondsFromMeta)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    // Tokens are the sum of four named counts, 10 + 20 + 30 + 40 = 100, and other_tokens is left
    // out. Counts that are not whole numbers are skipped, so 1.5 and "7" leave just the 3. An
    // empty usage object gives 0, while a usage that is not an object gives no value.
    struct Row {
        QByteArray meta;
        std::optional<double> cost;
        std::optional<double> seconds;
        std::optional<qint64> tokens;
    } table[] = {
        {R"({"total_cost_usd":0.25,"duration_ms":1500,"usage":{"input_tokens":10,"cache_creation_input_tokens":20,
            "cache_read_input_tokens":30,"output_tokens":40,"other_tokens":1000}})", 0.25, 1.5, 100},
        {R"({"usage":{"output_tokens":12}})", std::nullopt, std::nullopt, 12},
        {R"({"usage":{}})", std::nullopt, std::nullopt, 0},
        {R"({"usage":{"output_tokens":1.5,"input_tokens":"7","cache_read_input_tokens":3}})", std::nullopt, std::nullopt, 3},
        {R"({"total_cost_usd":"0.25","duration_ms":null,"usage":[]})", std::nullopt, std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt, std::nullopt},
        {R"([1,2])", std::nullopt, std::nullopt, std::nullopt},
        {R"({"total_cost_usd":)", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : table) {
        folder.file("meta.json", row.meta);
        const RunRecord run = *folder.read();
        EXPECT_EQ(run.cost(), row.cost) << row.meta.constData();
        EXPECT_EQ(run.seconds(), row.seconds) << row.meta.constData();
        EXPECT_EQ(run.tokens(), row.tokens) << row.meta.constData();
    }
    folder.remove("meta.json");
    EXPECT_FALSE(folder.read()->cost());
}

// The tail is the last 600 characters as a reader counts them, not code units or bytes, and the
// trimming comes after the cut.
TEST(Runs, ErrorTextIsTheTrimmedTail)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    EXPECT_FALSE(folder.read()->errorText());

    const QString accented = QStringLiteral("e\u0301");
    folder.file("stderr.txt", (QString(100, 'x') + accented.repeated(700) + "  \n").toUtf8());
    const auto text = folder.read()->errorText();
    ASSERT_TRUE(text);
    // The two spaces and the newline at the end use up 3 of the 600 characters before they are
    // trimmed, which leaves 597. Each is a letter plus a combining accent, and the pair is not
    // split.
    EXPECT_EQ(*text, accented.repeated(597));
    EXPECT_EQ(Text::graphemeCount(*text), 597);

    // Past the last megabyte, read from there; a cut inside a character skips to the next one.
    const QString acute = QStringLiteral("\u00e9");
    // The size is 1 + 2 × 524288 + 5 = 1048582 bytes. The single "x" in front moves the two-byte
    // letters to odd offsets, so that a window starting at an even offset lands inside one.
    const QByteArray big = "x" + acute.repeated(1 << 19).toUtf8() + "\nboom";
    ASSERT_EQ(big.size() - (1 << 20), 6);  // the window starts on the second byte of an é
    folder.file("stderr.txt", big);
    // The newline and "boom" take 5 of the 600 characters, so 595 letters remain.
    EXPECT_EQ(folder.read()->errorText(), acute.repeated(595) + "\nboom");

    folder.file("stderr.txt", "\n  boom: failed\n");
    EXPECT_EQ(folder.read()->errorText(), QStringLiteral("boom: failed"));
    // White space alone counts as no error text, the same answer as for a missing file.
    folder.file("stderr.txt", " \n\t\n");
    EXPECT_FALSE(folder.read()->errorText());
}

TEST(Runs, MarkerFilesAndKinds)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    // The record is read once, before the marker files exist, and not read again. The accessors
    // below still find the files, so they look in the folder when asked, unlike the fields filled
    // at reading time.
    RunRecord run = *folder.read();
    EXPECT_FALSE(run.rating() || run.satellite() || run.watchStatus() || run.heard() || run.mode() || run.image());

    folder.rating("useful").satellite("scout").watch("done").file("heard", " hello there \n").file("mode", "pirate\n");
    folder.file("input.png", "\x89PNG");
    EXPECT_EQ(run.rating(), QStringLiteral("useful"));
    EXPECT_EQ(run.satellite(), QStringLiteral("scout"));
    EXPECT_EQ(run.watchStatus(), QStringLiteral("done"));
    EXPECT_EQ(run.heard(), QStringLiteral("hello there"));
    EXPECT_EQ(run.mode(), QStringLiteral("pirate"));
    // The four bytes written above are not a whole picture, yet the path comes back, so image()
    // does not depend on the content being decodable.
    EXPECT_EQ(run.image(), folder.dir() + "/input.png");

    // The kinds are compared exactly, upper and lower case included: "pull" is a report and "Pull"
    // is not.
    for (const char* kind : {"pull", "report", "check"}) {
        run.kind = QString::fromLatin1(kind);
        EXPECT_TRUE(run.isReport()) << kind;
    }
    for (const char* kind : {"chat", "Pull", "board", ""}) {
        run.kind = QString::fromLatin1(kind);
        EXPECT_FALSE(run.isReport()) << kind;
    }
    run.kind.reset();
    EXPECT_FALSE(run.isReport());
}

// Covers which run stands for a mission's latest report. Without satellites it is the newest
// finished run of a report kind that has a result: the working run, the one without a result and
// the chat are passed over, leaving 2 October.
TEST(Runs, LatestReport)
{
    DataFolder data;
    data.mission("mission-solo", {{"title", "Solo"}});
    data.run("mission-solo", "20261005-000000").kind("pull").status("working");
    data.run("mission-solo", "20261004-000000").kind("pull").status("done");  // no result
    data.run("mission-solo", "20261003-000000").kind("chat").status("done").result("chat");
    data.run("mission-solo", "20261002-000000").report("check");
    data.run("mission-solo", "20261001-000000").report("pull");

    data.mission("mission-team", {{"title", "Team"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}}}}});
    data.run("mission-team", "20261004-000000").report("pull").satellite("scout");
    data.run("mission-team", "20261003-000000").report("pull");
    data.run("mission-team", "20261002-000000").report("report");

    // With satellites but no run of kind "report", the newest pull that no satellite made is
    // taken, so scout's newer one is passed over.
    data.mission("mission-members", {{"title", "Members"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}}}}});
    data.run("mission-members", "20261004-000000").report("pull").satellite("scout");
    data.run("mission-members", "20261003-000000").report("pull");

    // Both runs are given a satellite, the second with an empty name, and neither is taken as the
    // mission's latest report.
    data.mission("mission-none", {{"title", "None"}, {"satellites", QJsonArray{QJsonObject{{"name", "scout"}}}}});
    data.run("mission-none", "20261004-000000").report("pull").satellite("scout");
    data.run("mission-none", "20261003-000000").report("check").satellite("");

    AgentStore store(data.path(), "/nonexistent");
    RunTable table;
    for (const char* name : {"mission-solo", "mission-team", "mission-members", "mission-none"})
        table.insert(name, store.runIndex().load(data.runsDir(name)));
    store.setRuns(table);

    auto latestId = [&](const char* name) {
        const auto r = store.missionState().latest(data.record(name));
        return r ? r->id : QStringLiteral("(none)");
    };
    EXPECT_EQ(latestId("mission-solo"), "20261002-000000");
    EXPECT_EQ(latestId("mission-team"), "20261002-000000");  // the lead's report, though older
    EXPECT_EQ(latestId("mission-members"), "20261003-000000");
    EXPECT_EQ(latestId("mission-none"), "(none)");
    EXPECT_EQ(latestId("nobody"), "(none)");

    // Unlike latest(), pulls() also lists runs that are still working or have no result. It leaves
    // out the chat of 3 October.
    QStringList pulls;
    for (const RunRecord& r : store.missionState().pulls(data.record("mission-solo"))) pulls << r.id;
    EXPECT_EQ(pulls, (QStringList{"20261005-000000", "20261004-000000", "20261002-000000", "20261001-000000"}));
}

// The signal depends on the content of the table. The second call passes an equal table that was
// loaded anew, and the count stays at 1; the empty table differs and raises it to 2.
TEST(Runs, SetRunsSignalsOnlyRealChanges)
{
    DataFolder data;
    data.run("chat", "20261003-081822").status("done");
    AgentStore store(data.path(), "/nonexistent");
    int changes = 0;
    QObject::connect(&store, &AgentStore::runsChanged, [&] { ++changes; });
    const RunTable table{{"chat", store.runIndex().load(data.runsDir("chat"))}};
    store.setRuns(table);
    store.setRuns(RunTable{{"chat", store.runIndex().load(data.runsDir("chat"))}});
    EXPECT_EQ(changes, 1);
    store.setRuns({});
    EXPECT_EQ(changes, 2);
}

TEST(Conversation, Accessors)
{
    DataFolder data;
    auto first = data.run("chat", "20261003-081822");
    first.kind("phone").status("done").file("agenda", "  Plan the week \n").file("attendees", "Ann, Bob,Cy, , Dee\n");
    auto second = data.run("chat", "20261003-091822");
    second.status("working");

    // The second turn is still working and has no kind, so "Phone" shows that the channel comes
    // from the first turn. The conversation waits because the first turn is finished and not yet
    // seen.
    Conversation c{"20261003-081822", {*first.read(), *second.read()}};
    EXPECT_EQ(c.channel(), "Phone");
    EXPECT_TRUE(c.working());
    EXPECT_TRUE(c.waiting());
    EXPECT_EQ(c.agenda(), QStringLiteral("Plan the week"));
    // Names are split at a comma followed by a space, so "Bob,Cy" stays one name, and the empty
    // part between two separators is dropped.
    EXPECT_EQ(c.attendees(), (QStringList{"Ann", "Bob,Cy", "Dee"}));

    first.seen();
    c.turns[0] = *first.read();
    // Marking the finished turn as seen ends the waiting, although the other turn is still
    // working.
    EXPECT_FALSE(c.waiting());

    const std::pair<std::optional<QString>, QString> channels[] = {
        {"phone", "Phone"}, {"telegram", "Telegram"}, {"voice", "Talk"}, {"chat", "Mac"}, {std::nullopt, "Mac"}};
    for (const auto& [kind, channel] : channels) {
        RunRecord r = *first.read();
        r.kind = kind;
        EXPECT_EQ((Conversation{"x", {r}}).channel(), channel);
    }

    // A conversation without turns must answer with defaults, not reach for a first turn that does
    // not exist.
    const Conversation empty{"x", {}};
    EXPECT_EQ(empty.channel(), "Mac");
    EXPECT_FALSE(empty.working() || empty.waiting() || empty.agenda());
    EXPECT_TRUE(empty.attendees().isEmpty());
}

// Goes the whole way with a real process: the scripted engine starts a run, prints its folder and
// leaves its process id there, and the run is read before and after that process is killed.
TEST(Runs, TheStandInEngineWorkingOnARunIsAliveAndDiedOnceKilled)
{
    EngineRoot engine;
    engine.script("run", QJsonObject{{"working", 60}});
    DataFolder data;
    ProcOptions options;
    options.env.insert("VESK_DATA", data.path());
    const ProcResult started = QCoro::waitFor(Proc::run(engine.program(), {"run", "chat", "hello"}, options));
    ASSERT_TRUE(started.ok()) << started.err.toStdString();
    const QString dir = started.out.trimmed();
    const auto id = EngineContract::runId(started.out);
    ASSERT_TRUE(id);
    const auto pid = TestFiles::readWord(dir + "/pid");
    // Without a process id there is nothing to pass to kill() below, so the test has to stop here.
    ASSERT_TRUE(pid);

    auto run = RunReader::readRun(*id, dir);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, "working");

    ::kill(pid_t(pid->toLongLong()), SIGKILL);
    // A killed process does not vanish at once, so this waits up to 100 × 20 ms, or 2 seconds, and
    // leaves early when it is gone.
    for (int i = 0; i < 100 && RunReader::running(pid->toLongLong()); ++i) QThread::msleep(20);
    // The record must be read again, since the status in the first one was fixed when it was read.
    // SIGKILL cannot be caught, so the engine had no chance to write a final status itself.
    run = RunReader::readRun(*id, dir);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->status, "died");
}
