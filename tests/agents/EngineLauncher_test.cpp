/*
 * Runs EngineLauncher against real child processes: mostly the scripted engine that EngineRoot
 * sets up, once a small shell script and once a root with no engine at all. A test scripts the
 * engine's answer, calls launch() and then looks at the run id, the recorded calls, the handed
 * files or the log. The launcher works through Qt's event loop, so nothing can be checked until
 * launch() has waited for the callback and, for a child that did start, the ended signal.
 */
#include "agents/EngineLauncher.h"
#include "agents/Vesk.h"
#include "base/Files.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"
#include "support/QtPrinting.h"

#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// An answer without a run id is a valid result, so called tells it apart from no answer yet.
struct Outcome {
    bool called = false;
    std::optional<QString> runId;
};

// Starts one child and waits (on events, not the clock) until the launcher is done with it.
Outcome launch(EngineLauncher& launcher, const QStringList& args, bool waitForEnd = true)
{
    Outcome outcome;
    // The spy is connected before the start, so an early signal is not missed.
    QSignalSpy ended(&launcher, &EngineLauncher::ended);
    launcher.vesk(args, [&](const std::optional<QString>& id) {
        outcome.called = true;
        outcome.runId = id;
    });
    // The callback and the signal may come in either order. A start that fails emits no ended
    // signal, so such a test passes false for waitForEnd or it would wait the full 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.called && (!waitForEnd || ended.count() == 1); }, 30000));
    return outcome;
}

QString tempFile(const QString& name)
{
    const QString path = QDir::homePath() + "/tmp/" + name;
    EXPECT_TRUE(Files::writeAtomic(path, "x", Files::Private));
    return path;
}

}  // namespace

TEST(EngineLauncher, RunIdFromTheFirstWordOfStandardOutput)
{
    EngineRoot root;
    EngineLauncher launcher(root.path(), {});
    struct Case { QJsonObject answer; std::optional<QString> id; } cases[] = {
        {{{"id", "20261003-081822"}}, "20261003-081822"},
        {{{"folder", false}, {"stdout", "/d/agents/chat/runs/20261003-081823"}}, "20261003-081823"},
        {{{"folder", false}, {"stdout", ""}}, std::nullopt},
        {{{"id", "20261003-081824"}, {"exit", 1}}, std::nullopt},
        // Not UTF-8: counts as empty.
        {{{"folder", false}, {"stdoutBase64", "/4Bh"}}, std::nullopt},
    };
    // Each row replaces the scripted answer for "run". The row with exit 1 prints a good path and
    // still gives no id: the status counts before the output.
    for (const auto& c : cases) {
        root.script("run", c.answer);
        const Outcome o = launch(launcher, {"run", "chat", "hi"});
        EXPECT_TRUE(o.called);
        EXPECT_EQ(o.runId, c.id) << QJsonDocument(c.answer).toJson().toStdString();
    }
}

TEST(EngineLauncher, ChildGetsPathAndClaudeAndTheArgumentsUnchanged)
{
    EngineRoot root;
    int asked = 0;
    // This lookup answers inside the call itself, so the launcher must not count on the answer
    // coming later.
    EngineLauncher launcher(root.path(), [&](EngineLauncher::ClaudeAnswer then) {
        ++asked;
        then(QStringLiteral("/opt/claude/bin/claude"));
    });
    QSignalSpy before(&launcher, &EngineLauncher::aboutToLaunch);
    // Here "--model" is the message text and "--image" has no value; both must still reach the
    // child as they are.
    launch(launcher, {"run", "chat", "--model", "--image"});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(before.count(), 1);
    const auto calls = root.calls();
    ASSERT_FALSE(calls.isEmpty());
    const QJsonObject call = calls.last();
    EXPECT_EQ(call["args"].toArray(), QJsonArray({"run", "chat", "--model", "--image"}));
    EXPECT_EQ(call["env"]["VESK_CLAUDE"].toString(), "/opt/claude/bin/claude");
    EXPECT_EQ(call["env"]["PATH"].toString(), Vesk::path());
}

TEST(EngineLauncher, HandedFilesAreDeletedWhateverTheStatus)
{
    EngineRoot root;
    EngineLauncher launcher(root.path(), {});
    for (int exit : {0, 3}) {
        root.script("run", QJsonObject{{"exit", exit}, {"stderr", QString(500, 'e')}});
        // The third file is passed as the value of --model: it exists on disk, but only the values
        // of --image and --context may be deleted.
        const QString png = tempFile("vesk-shot-A.png"), md = tempFile("vesk-context-B.md"), kept = tempFile("keep.txt");
        launch(launcher, {"run", "chat", "hi", "--context", md, "--image", png, "--model", kept});
        EXPECT_FALSE(QFile::exists(png));
        EXPECT_FALSE(QFile::exists(md));
        EXPECT_TRUE(QFile::exists(kept));
    }
    const QString log = TestHome::readLog();
    // The 500 characters of error output are cut to 200 in the log, for success and failure alike.
    EXPECT_TRUE(log.contains(" vesk run exit=0: " + QString(200, 'e') + "\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" vesk run exit=3: " + QString(200, 'e') + "\n"));
}

TEST(EngineLauncher, ExitLine)
{
    // Without error text the line ends after the status, with no colon. An empty argument list
    // leaves the subcommand blank, which gives the two spaces in the next case.
    EXPECT_EQ(EngineLauncher::exitLine({"pull", "mission-x"}, 0, ""), "vesk pull exit=0");
    EXPECT_EQ(EngineLauncher::exitLine({}, 9, "boom\n"), "vesk  exit=9: boom\n");
    // Characters as the user sees them, not bytes or code units.
    const QString flags = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7").repeated(201);
    // One flag is two code points, four UTF-16 units and eight bytes, yet counts as one character:
    // 201 flags are cut to 200, with none split.
    EXPECT_EQ(EngineLauncher::exitLine({"run"}, 1, flags), "vesk run exit=1: " + QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7").repeated(200));
}

TEST(EngineLauncher, FailedStartAnswersNothingAndCleansUp)
{
    EngineLauncher launcher(QDir::homePath() + "/no-engine-here", {});
    QSignalSpy ended(&launcher, &EngineLauncher::ended);
    const QString png = tempFile("vesk-shot-C.png");
    const Outcome o = launch(launcher, {"run", "chat", "hi", "--image", png}, false);
    EXPECT_TRUE(o.called);
    EXPECT_FALSE(o.runId);
    // The file must be gone although no child ever ran to read it.
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(TestHome::readLog().contains(" vesk failed to start: "));
}

TEST(EngineLauncher, ChildThatWritesMoreThanAPipeHoldsDoesNotHang)
{
    EngineRoot root;
    EngineLauncher launcher(root.path(), {});
    // Both streams get 300000 characters, more than the usual 64 KB of a Linux pipe. If either
    // were left unread until the end, the child would block on writing and never exit.
    root.script("run", QJsonObject{{"id", "20261003-090000"}, {"stderr", QString(300000, 'z')}, {"stdout", "{path} " + QString(300000, 'y')}});
    const Outcome o = launch(launcher, {"run", "chat", "hi"});
    EXPECT_EQ(o.runId, "20261003-090000");
}

TEST(EngineLauncher, SignalNumberIsTheStatus)
{
    // A script engine that ends itself with SIGTERM.
    const QString rootPath = QDir::homePath() + "/sig-root";
    // The shell ends by signal and so has no exit code; the log shows the signal's number instead,
    // 15 for SIGTERM.
    ASSERT_TRUE(Files::writeAtomic(rootPath + "/bin/vesk", "#!/bin/sh\nkill -TERM $$\n", 0755));
    EngineLauncher launcher(rootPath, {});
    const Outcome o = launch(launcher, {"stop", "chat"});
    EXPECT_FALSE(o.runId);
    EXPECT_TRUE(TestHome::readLog().contains(" vesk stop exit=15\n"));
}

TEST(EngineLauncher, KeepsTheRunIdAndTheEndOfErrorsOfAFloodingEngine)
{
    EngineRoot root;
    EngineLauncher launcher(root.path(), {});
    // Far more than is kept of either stream; standard error ends with its own last words.
    constexpr qint64 flood = 6 * 1024 * 1024;
    // If a limit were not below the flood, nothing would be dropped and the test would prove
    // nothing.
    static_assert(flood > EngineLauncher::outKept && flood > EngineLauncher::errKept);
    root.script("run", QJsonObject{{"id", "20261003-081900"}, {"stdout", "{path}\n"},
                                   {"flood", QJsonObject{{"stdout", flood}, {"stderr", flood}}},
                                   {"stderr", "last words"}});
    const Outcome o = launch(launcher, {"run", "chat", "hi"});
    EXPECT_EQ(o.runId, QStringLiteral("20261003-081900"));

    // The exit line quotes the start of the kept tail: filler lines (each its own
    // offset) from the last 64 KB of what was written.
    const QString log = TestHome::readLog();
    // Takes the newest exit line in the log.
    const qsizetype at = log.lastIndexOf(" vesk run exit=0: ");
    ASSERT_GE(at, 0) << log.toStdString();
    const QString quoted = log.mid(at).section('\n', 0, 0).section(": ", 1);
    // The log writes a line break as a backslash and an n, so the quoted errors stay on one log
    // line and are split at those two characters.
    const QStringList lines = quoted.split("\\n");
    // The first piece may be a filler line cut in the middle, and the last may be cut by the
    // length limit; with three pieces the second is whole.
    ASSERT_GE(lines.size(), 3) << log.mid(at, 400).toStdString();
    const qint64 first = lines.at(1).toLongLong();
    // The last words follow the flood, so they count towards the total: 6291456 + 10 bytes were
    // written, and the tail starts errKept bytes before that end.
    const qint64 tailStart = flood + qint64(strlen("last words")) - EngineLauncher::errKept;
    EXPECT_GE(first, tailStart);
    // The first whole line starts less than one short filler line after the cut, hence the margin
    // of 16.
    EXPECT_LT(first, tailStart + 16);
    EXPECT_TRUE(root.waitUntilDone());
}
