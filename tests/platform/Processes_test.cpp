#include "platform/Processes.h"
#include "support/Child.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <limits>
#include <unistd.h>

namespace {


qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForFinished();
    return p.processId();
}

// A shell that stays a shell (a last command could be exec'd in its place).
const QString waitingShell = QStringLiteral("sleep 60; exit 0");

}  // namespace

TEST(Processes, AliveFollowsTheProcess)
{
    Processes& processes = Processes::shared();
    EXPECT_TRUE(processes.alive(QCoreApplication::applicationPid()));
    Child child(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), waitingShell});
    ASSERT_GT(child.pid(), 0);
    EXPECT_TRUE(processes.alive(child.pid()));
    const qint64 pid = child.pid();
    child.process.kill();
    child.process.waitForFinished();
    EXPECT_FALSE(processes.alive(pid));
    EXPECT_FALSE(processes.alive(deadPid()));
    // Signal 0 to these would reach a process group or every process: none is one process.
    for (qint64 pid : {qint64(0), qint64(-1), qint64(-2), qint64(std::numeric_limits<pid_t>::max()) + 1})
        EXPECT_FALSE(processes.alive(pid)) << pid;
}

TEST(Processes, ProgramArgumentsAndStartTime)
{
    Processes& processes = Processes::shared();
    Child child(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), waitingShell, QStringLiteral("a b"), QString(),
                                            QStringLiteral("--x")});
    ASSERT_GT(child.pid(), 0);
    // The started signal comes as exec closes the parent's pipe, a moment before
    // the kernel sets the new program's arguments: until then /proc shows none.
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        const auto seen = processes.arguments(child.pid());
        if (!seen || !seen->isEmpty()) break;
        QThread::yieldCurrentThread();
    }
    EXPECT_EQ(processes.program(child.pid()), QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath().toUtf8());
    EXPECT_EQ(processes.arguments(child.pid()),
              (QList<QByteArray>{"/bin/sh", "-c", waitingShell.toUtf8(), "a b", "", "--x"}));

    const QString started = processes.startTime(child.pid());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(started).hasMatch()) << started.toStdString();
    EXPECT_EQ(processes.startTime(child.pid()), started);

    const qint64 gone = deadPid();
    EXPECT_EQ(processes.startTime(gone), QString());
    EXPECT_FALSE(processes.program(gone).has_value());
    EXPECT_FALSE(processes.arguments(gone).has_value());
}

TEST(Processes, OneWeMayNotSignalIsAlive)
{
    // As a user, root's processes answer signal 0 with EPERM. Run as root, the test
    // makes the same case: a child of one account, and this process acting as another.
    const bool root = ::geteuid() == 0;
    std::unique_ptr<Child> other;
    qint64 pid = 1;
    if (root) {
        other = std::make_unique<Child>(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), waitingShell}, [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65533) != 0 || ::setuid(65533) != 0) ::_exit(127);
        });
        ASSERT_GT(other->pid(), 0);
        pid = other->pid();
    } else if (QFileInfo(QStringLiteral("/proc/1")).ownerId() == ::getuid()) {
        GTEST_SKIP() << "process 1 is this user's own";
    }
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    errno = 0;
    const int signalled = ::kill(pid_t(pid), 0);
    const int error = errno;
    const bool alive = Processes::shared().alive(pid);
    const bool programRead = Processes::shared().program(pid).has_value();
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }

    ASSERT_EQ(signalled, -1);
    ASSERT_EQ(error, EPERM);
    EXPECT_TRUE(alive);
    EXPECT_FALSE(programRead);
}
