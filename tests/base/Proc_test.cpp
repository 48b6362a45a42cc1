#include "base/Proc.h"

#include "base/GroupWatch.h"

#include "support/ClockTimers.h"
#include "support/FakeClock.h"
#include "support/QtWarnings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
ProcResult runAndWait(const QString& program, const QStringList& args, ProcOptions options = {})
{
    ProcResult result;
    bool done = false;
    Proc::start(program, args, options, [&](const ProcResult& r) { result = r; done = true; });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(done);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
}  // namespace

TEST(Proc, KeepsACharacterSplitAcrossReads)
{
    const QStringList script{"-c", "printf 'caf\\303'; sleep 0.3; printf '\\251\\nlast'"};
    const auto kept = runAndWait("/bin/sh", script);
    EXPECT_TRUE(kept.ok());
    EXPECT_EQ(kept.out, QString::fromUtf8("café\nlast"));

    // Handed over line by line, and then not kept as well.
    QStringList lines;
    ProcOptions o;
    o.onOutLine = [&](const QString& l) { lines << l; };
    const auto r = runAndWait("/bin/sh", script, o);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("café"), "last"}));
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.outSeen, 10);
}

TEST(Proc, DrainsBothPipesOfAChattyChild)
{
    // Far more than a pipe buffer on both streams: a child blocked on a full pipe would never end.
    const auto r = runAndWait("/bin/sh", {"-c", "head -c 3000000 /dev/zero | tr '\\0' a; head -c 3000000 /dev/zero | tr '\\0' b >&2"});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out.size(), 3000000);
    // Of standard error, unless asked otherwise, the end.
    EXPECT_EQ(r.err, QString(ProcBound::errTail, 'b'));
    EXPECT_EQ(r.errSeen, 3000000);
}

namespace {

// Reads a child that writes on until it has read `enough`, checking at every
// step that what is held stays within the bounds, then ends it if it still runs.
ProcResult readWhileBounded(const QString& program, const QStringList& args, const ProcOptions& options, qint64 enough, qint64 bounds)
{
    ProcResult result;
    bool done = false;
    QPointer<Proc> proc = Proc::start(program, args, options, [&](const ProcResult& r) { result = r; done = true; });
    EXPECT_TRUE(proc);
    qint64 most = 0;
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!proc || done) continue;
        most = qMax(most, proc->kept());
        if (proc->seen() >= enough) proc->kill();
    }
    EXPECT_TRUE(done);
    EXPECT_LE(most, bounds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

}  // namespace

TEST(Proc, AChildThatWritesWithoutEndIsHeldToItsBounds)
{
    constexpr qint64 mb = 1024 * 1024;
    // Keeping the head: 1 MB of 40 read, the child running on until we end it.
    ProcOptions head;
    head.out = {mb, ProcBound::Keep::head};
    const auto r = readWhileBounded("/usr/bin/yes", {"0123456789abcdef"}, head, 40 * mb, mb);
    EXPECT_GE(r.outSeen, 40 * mb);
    EXPECT_EQ(r.out.size(), mb);
    EXPECT_TRUE(r.out.startsWith("0123456789abcdef\n0123456789abcdef\n"));
    EXPECT_FALSE(r.over);

    // Keeping the tail of standard error: the last 64 KB, from a whole line of
    // `seq` on, are the end of what it wrote.
    ProcOptions tail;
    tail.err = {64 * 1024, ProcBound::Keep::tail};
    const auto t = readWhileBounded("/bin/sh", {"-c", "seq 1 3000000 >&2"}, tail, qint64(1) << 40, 64 * 1024);
    EXPECT_TRUE(t.ok());
    EXPECT_GT(t.errSeen, 20 * mb);
    EXPECT_EQ(t.err.size(), 64 * 1024);
    EXPECT_TRUE(t.err.endsWith("\n2999999\n3000000\n"));

    // A cap: past it the child is ended, nothing of it kept, and the failure said.
    ProcOptions cap;
    cap.out = {2 * mb, ProcBound::Keep::cap};
    const auto c = readWhileBounded("/usr/bin/yes", {}, cap, qint64(1) << 40, 2 * mb);
    EXPECT_TRUE(c.over);
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.error, "output over 2 MB");
    EXPECT_EQ(c.out, QString());
    EXPECT_GT(c.outSeen, 2 * mb);
    EXPECT_EQ(c.exitCode, -1);

    // Handed to a callback, the bound holds for a line: under a cap, a line that
    // never ends ends the child, so the receiver's buffer stays bounded too.
    ProcOptions text;
    text.out = {mb, ProcBound::Keep::cap};
    qint64 handed = 0;
    text.onOutText = [&](const QString& t) { handed += t.size(); };
    const auto x = readWhileBounded("/bin/cat", {"/dev/zero"}, text, qint64(1) << 40, 0);
    EXPECT_TRUE(x.over);
    EXPECT_EQ(x.error, "output line over 1 MB");
    EXPECT_LE(handed, mb);
    // Else it goes over in pieces of the bound.
    ProcOptions lines;
    lines.out = {64 * 1024, ProcBound::Keep::head};
    qsizetype longest = 0;
    lines.onOutLine = [&](const QString& l) { longest = qMax(longest, l.size()); };
    const auto l = readWhileBounded("/bin/sh", {"-c", "head -c 1000000 /dev/zero | tr '\\0' a"}, lines, qint64(1) << 40, 0);
    EXPECT_TRUE(l.ok());
    EXPECT_GT(longest, 0);
    EXPECT_EQ(longest, 64 * 1024);
}

TEST(Proc, SizesAreSaidInWholeUnits)
{
    EXPECT_EQ(Proc::outputOver(64 * 1024 * 1024), "output over 64 MB");
    EXPECT_EQ(Proc::sizeText(64 * 1024), "64 KB");
    EXPECT_EQ(Proc::sizeText(1000), "1000 bytes");
}

TEST(Proc, PassesArgumentsUnchangedAndAddsEnvironment)
{
    ProcOptions o;
    o.env.insert("VESK_TEST_VALUE", "a b");
    o.input = "from stdin";
    const auto r = runAndWait("/bin/sh", {"-c", "printf '%s|%s|' \"$1\" \"$VESK_TEST_VALUE\"; cat", "sh", "--not-an-option $HOME"}, o);
    EXPECT_EQ(r.out, "--not-an-option $HOME|a b|from stdin");
}

TEST(Proc, MergedStreamsArriveInTheOrderWritten)
{
    ProcOptions o;
    o.mergeErr = true;
    const auto r = runAndWait("/bin/sh", {"-c", "printf one; printf two >&2; printf three"}, o);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out, "onetwothree");
    EXPECT_EQ(r.err, "");
    // Nothing is read from a standard error that is merged: Qt warns of each such read.
    EXPECT_EQ(qtWarningsDuring([&] { runAndWait("/bin/sh", {"-c", "printf one >&2"}, o); }), QStringList());
}

TEST(Proc, ReportsFailuresAsFailures)
{
    const auto missing = runAndWait("/nonexistent/program", {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.ok());

    const auto exit3 = runAndWait("/bin/sh", {"-c", "echo oops >&2; exit 3"});
    EXPECT_TRUE(exit3.started);
    EXPECT_EQ(exit3.exitCode, 3);
    EXPECT_EQ(exit3.err, "oops\n");
    EXPECT_FALSE(exit3.ok());

    ProcOptions o;
    o.timeoutMs = 200;
    const auto slow = runAndWait("/bin/sleep", {"30"}, o);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_FALSE(slow.ok());
}

TEST(Proc, AChildThatIgnoresItsInputDoesNotKillUs)
{
    ProcOptions o;
    o.input = QByteArray(4 * 1024 * 1024, 'x');
    const auto r = runAndWait("/bin/true", {}, o);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Proc, RunsAsACoroutine)
{
    const ProcResult r = QCoro::waitFor(Proc::run("/bin/echo", {"hi"}));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out, "hi\n");
}

TEST(Proc, HandsOutputOverAsTextWithLineEndsAsSent)
{
    QString text;
    ProcOptions o;
    o.onOutText = [&](const QString& t) { text += t; };
    const auto r = runAndWait("/bin/sh", {"-c", "printf 'ready\\r\\ncaf\\303'; sleep 0.3; printf '\\251 working'"}, o);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(text, QString::fromUtf8("ready\r\ncafé working"));
}

TEST(Proc, BytesWrittenWhileTheChildStartsReachIt)
{
    ProcResult result;
    bool done = false;
    ProcOptions o;
    o.keepInputOpen = true;
    Proc* proc = Proc::start("/bin/cat", {}, o, [&](const ProcResult& r) { result = r; done = true; });
    ASSERT_NE(proc, nullptr);
    proc->write("first line\n");  // before the event loop has seen the child run
    proc->closeInput();
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(done);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(result.out, "first line\n");
}

namespace {

bool gone(qint64 pid)
{
    // Reparented and reaped, or a zombie nobody has reaped yet: either way it ran out.
    if (::kill(pid_t(pid), 0) != 0) return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

}  // namespace

// Not a test of its own: the program that the next test ends with SIGTERM. It
// starts one child of each life on the main thread, and one of our session from a
// thread of its own that runs on, and writes their pids to the file it is given.
TEST(ProcLife, Helper)
{
    const QString out = qEnvironmentVariable("VESK_PROC_LIFE_HELPER");
    if (out.isEmpty()) GTEST_SKIP() << "run by ProcLife.ChildrenOfOurSessionEndWithUsRunsOnTheirOwnGoOn";
    ProcOptions ours;
    ProcOptions own;
    own.life = ProcOptions::Life::onItsOwn;
    Proc* a = Proc::start("/bin/sleep", {"300"}, ours, [](const ProcResult&) {});
    Proc* b = Proc::start("/bin/sleep", {"300"}, own, [](const ProcResult&) {});
    ASSERT_TRUE(a && b);
    QThread worker;
    QObject anchor;
    anchor.moveToThread(&worker);
    worker.start();
    std::atomic<qint64> fromWorker{0};
    QMetaObject::invokeMethod(&anchor, [&fromWorker] {
        Proc* c = Proc::start("/bin/sleep", {"300"}, ProcOptions{}, [](const ProcResult&) {});
        if (!c) return fromWorker.store(-1);
        // The pid is known once the worker's loop has seen the child start.
        auto* poll = new QTimer(c);
        QObject::connect(poll, &QTimer::timeout, poll, [c, poll, &fromWorker] {
            if (c->pid() <= 0) return;
            fromWorker.store(c->pid());
            poll->stop();
        });
        poll->start(0);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->pid() > 0 && b->pid() > 0 && fromWorker.load() != 0; }, 20000));
    ASSERT_GT(fromWorker.load(), 0);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(a->pid()) + ' ' + QByteArray::number(b->pid()) + ' ' + QByteArray::number(fromWorker.load()) + '\n');
    file.close();
    // Until the test ends this process.
    (void)QTest::qWaitFor([] { return false; }, 120000);
    worker.quit();
    worker.wait();
}

TEST(ProcLife, ChildrenOfOurSessionEndWithUsRunsOnTheirOwnGoOn)
{
    const QString pids = QDir::homePath() + "/pids";
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_PROC_LIFE_HELPER", pids);
    // Under ctest this process is one shard; the helper's one case must not be filtered out.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProcLife.Helper"});
    ASSERT_TRUE(helper.waitForStarted());
    QList<QByteArray> words;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile f(pids);
        if (f.open(QIODevice::ReadOnly)) words = f.readAll().trimmed().split(' ');
        return words.size() == 3;
    }, 60000));
    const qint64 ours = words[0].toLongLong();
    const qint64 own = words[1].toLongLong();
    const qint64 oursFromAThread = words[2].toLongLong();
    ASSERT_GT(ours, 0);
    ASSERT_GT(own, 0);
    ASSERT_GT(oursFromAThread, 0);
    EXPECT_EQ(::getsid(pid_t(own)), pid_t(own));
    EXPECT_EQ(::getsid(pid_t(ours)), ::getsid(pid_t(helper.processId())));
    EXPECT_EQ(::getsid(pid_t(oursFromAThread)), ::getsid(pid_t(helper.processId())));
    // While the thread that started it runs, the child runs too.
    EXPECT_FALSE(gone(oursFromAThread));

    helper.terminate();
    ASSERT_TRUE(helper.waitForFinished(20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(ours); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(oursFromAThread); }, 20000));
    EXPECT_FALSE(gone(own));
    ::kill(pid_t(own), SIGKILL);
    // Whatever the checks said, nothing of ours outlives the case.
    for (const qint64 pid : {ours, oursFromAThread})
        if (!gone(pid)) ::kill(pid_t(pid), SIGKILL);
}

// Not a test of its own: a fresh process, with no watcher yet, for the next test.
TEST(ProcWatcher, Helper)
{
    if (qEnvironmentVariableIsEmpty("VESK_PROC_WATCHER_HELPER"))
        GTEST_SKIP() << "run by ProcWatcher.AProgramThatCannotRunStartsNoWatcher";
    ASSERT_EQ(GroupWatch::watcher(), 0);
    QTemporaryDir dir;
    const QString notRunnable = dir.filePath("plain-file");
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& program : {QStringLiteral("/nonexistent/program"), notRunnable}) {
        EXPECT_FALSE(runAndWait(program, {}).started);
        EXPECT_EQ(GroupWatch::watcher(), 0) << "a watcher was started for " << qPrintable(program);
    }
    // The first child that runs has one.
    EXPECT_TRUE(runAndWait("/bin/true", {}).started);
    EXPECT_GT(GroupWatch::watcher(), 0);
}

TEST(ProcWatcher, AProgramThatCannotRunStartsNoWatcher)
{
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_PROC_WATCHER_HELPER", "1");
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProcWatcher.Helper"});
    ASSERT_TRUE(helper.waitForFinished(120000));
    const QByteArray said = helper.readAll();
    EXPECT_EQ(helper.exitCode(), 0) << said.constData();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.constData();
}

namespace {

// A shell that starts three children of its own and says their pids: `yes`, a
// `sleep`, and a third that ignores SIGTERM when `stubborn` (else a `sleep` one
// level further down). `pids` gets the shell's pid, then theirs.
Proc* family(QStringList& pids, bool& done, bool stubborn)
{
    ProcOptions o;
    o.onOutLine = [&pids](const QString& line) { pids << line; };
    // The stubborn one says its pid itself, once it ignores SIGTERM.
    const QString third = stubborn ? "sh -c 'trap \"\" TERM; echo $$; exec sleep 300' & " : "(sleep 300 & echo $!; wait) & ";
    Proc* proc = Proc::start("/bin/sh", {"-c", "yes >/dev/null & echo $!; sleep 300 & echo $!; " + third + "wait"}, o,
                             [&done](const ProcResult&) { done = true; });
    if (proc) pids << QString::number(proc->pid());
    return proc;
}

bool allGone(const QStringList& pids)
{
    return QTest::qWaitFor([&] {
        for (const QString& pid : pids)
            if (!gone(pid.toLongLong())) return false;
        return true;
    }, 20000);
}

void killAll(const QStringList& pids)
{
    for (const QString& pid : pids)
        if (!gone(pid.toLongLong())) ::kill(pid_t(pid.toLongLong()), SIGKILL);
}

int s_quitPipe[2] = {-1, -1};

}  // namespace

TEST(ProcGroups, WhatAChildStartsEndsWhenItIsStoppedOrEnds)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ClockTimers timers(clock);
    Proc::setGroupScheduleForTesting(timers.schedule());
    {
        QStringList pids;
        bool done = false;
        Proc* proc = family(pids, done, true);
        ASSERT_NE(proc, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pids.size() == 4; }, 20000));
        const pid_t shell = pid_t(pids[0].toLongLong());
        EXPECT_EQ(::getpgid(shell), shell);
        // Stopped: the shell at once, what it started with the group's SIGTERM...
        proc->kill();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        EXPECT_TRUE(allGone(pids.mid(0, 3)));
        // ...and one that ignores it with SIGKILL once the grace is over.
        QTest::qWait(50);
        EXPECT_FALSE(gone(pids[3].toLongLong()));
        timers.advance(Proc::groupGraceMs);
        EXPECT_TRUE(allGone(pids));
        killAll(pids);
    }
    {
        // A child that ends by itself: what it left running goes with it.
        QStringList pids;
        bool done = false;
        ProcOptions o;
        o.onOutLine = [&pids](const QString& line) { pids << line; };
        ASSERT_NE(Proc::start("/bin/sh", {"-c", "sleep 300 & echo $!; yes >/dev/null & echo $!"}, o,
                              [&done](const ProcResult&) { done = true; }),
                  nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
        ASSERT_EQ(pids.size(), 2);
        EXPECT_TRUE(allGone(pids));
        killAll(pids);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Proc::setGroupScheduleForTesting({});
}

// Not a test of its own: the program that the next test ends with SIGTERM. It
// quits on SIGTERM as the program does, from a family of children it started
// whose pids it writes to the file it is given.
TEST(ProcGroups, Helper)
{
    const QString out = qEnvironmentVariable("VESK_PROC_GROUPS_HELPER");
    if (out.isEmpty()) GTEST_SKIP() << "run by ProcGroups.WhatAChildStartsEndsWithTheProgram";
    ASSERT_EQ(::pipe2(s_quitPipe, O_CLOEXEC | O_NONBLOCK), 0);
    QSocketNotifier quit(s_quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, [] { QCoreApplication::exit(0); });
    struct sigaction action {};
    action.sa_handler = [](int) { (void)!::write(s_quitPipe[1], "q", 1); };
    ::sigaction(SIGTERM, &action, nullptr);
    QStringList pids;
    bool done = false;
    ASSERT_NE(family(pids, done, false), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pids.size() == 4; }, 20000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pids.join(' ').toUtf8() + '\n');
    file.close();
    QCoreApplication::exec();
}

TEST(ProcGroups, WhatAChildStartsEndsWithTheProgram)
{
    // Quitting on SIGTERM, the program ends the groups itself; killed outright, it
    // cannot, and its watcher does.
    for (const int how : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(how == SIGTERM ? "SIGTERM" : "SIGKILL");
        const QString file = QDir::homePath() + QStringLiteral("/group-pids-%1").arg(how);
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_PROC_GROUPS_HELPER", file);
        // It ends with its family's Proc still waiting for the leader, as a program that quits does.
        env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        env.remove("GTEST_TOTAL_SHARDS");
        env.remove("GTEST_SHARD_INDEX");
        helper.setProcessEnvironment(env);
        helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProcGroups.Helper"});
        ASSERT_TRUE(helper.waitForStarted());
        QStringList pids;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) pids = QString::fromUtf8(f.readAll().trimmed()).split(' ', Qt::SkipEmptyParts);
            return pids.size() == 4;
        }, 60000));
        for (const QString& pid : pids) EXPECT_FALSE(gone(pid.toLongLong())) << pid.toStdString();
        ::kill(pid_t(helper.processId()), how);
        ASSERT_TRUE(helper.waitForFinished(20000));
        if (how == SIGTERM) EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardOutput().toStdString();
        // The shell, and everything it started, down to its children's children.
        EXPECT_TRUE(allGone(pids));
        killAll(pids);
    }
}

TEST(Proc, PrivateFilesAreTheUsersAlone)
{
    const QString open = QDir::homePath() + "/open";
    const QString mine = QDir::homePath() + "/mine";
    ProcOptions narrow;
    narrow.privateFiles = true;
    EXPECT_TRUE(runAndWait("/usr/bin/touch", {mine}, narrow).ok());
    const mode_t before = ::umask(022);
    EXPECT_TRUE(runAndWait("/usr/bin/touch", {open}).ok());
    ::umask(before);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(mine).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(open).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}
