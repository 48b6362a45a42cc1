#include "base/Proc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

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
    QStringList lines;
    ProcOptions o;
    o.onOutLine = [&](const QString& l) { lines << l; };
    const auto r = runAndWait("/bin/sh", {"-c", "printf 'caf\\303'; sleep 0.3; printf '\\251\\nlast'"}, o);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out, QString::fromUtf8("café\nlast"));
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("café"), "last"}));
}

TEST(Proc, DrainsBothPipesOfAChattyChild)
{
    // Far more than a pipe buffer on both streams: a child blocked on a full pipe would never end.
    const auto r = runAndWait("/bin/sh", {"-c", "head -c 3000000 /dev/zero | tr '\\0' a; head -c 3000000 /dev/zero | tr '\\0' b >&2"});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out.size(), 3000000);
    EXPECT_EQ(r.err.size(), 3000000);
}

TEST(Proc, PassesArgumentsUnchangedAndAddsEnvironment)
{
    ProcOptions o;
    o.env.insert("VESK_TEST_VALUE", "a b");
    o.input = "from stdin";
    const auto r = runAndWait("/bin/sh", {"-c", "printf '%s|%s|' \"$1\" \"$VESK_TEST_VALUE\"; cat", "sh", "--not-an-option $HOME"}, o);
    EXPECT_EQ(r.out, "--not-an-option $HOME|a b|from stdin");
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
