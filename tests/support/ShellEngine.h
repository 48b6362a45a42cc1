#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// An engine `bin/vesk` that is a shell script, as a user's own engine may be:
// for the subcommands given, it starts `yes` and a `sleep` in the background, a
// subshell with a `sleep` of its own, and then waits on a `sleep` in the
// foreground that is not its own child's child but a second shell's exec; each
// pid goes to a line of `pidsFile`. Other subcommands end at once.
namespace ShellEngine {

inline bool install(const QString& root, const QString& pidsFile, const QStringList& holding)
{
    QDir().mkpath(root + QStringLiteral("/bin"));
    const QString program = root + QStringLiteral("/bin/vesk");
    QFile::remove(program);
    QFile file(program);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray pids = QFile::encodeName(pidsFile);
    file.write("#!/bin/bash\n"
               "case \" " + holding.join(' ').toUtf8() + " \" in *\" $1 \"*) ;; *) exit 0 ;; esac\n"
               "pids='" + pids + "'\n"
               "echo $$ >> \"$pids\"\n"
               "yes > /dev/null &\n"
               "echo $! >> \"$pids\"\n"
               "(sleep 300 & echo $! >> \"$pids\"; wait) &\n"
               "echo $! >> \"$pids\"\n"
               "sh -c 'echo $$ >> \"$0\"; exec sleep 300' \"$pids\"\n");
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The pids the engine wrote, once at least `count` are there.
inline QList<qint64> pids(const QString& pidsFile, int count, int waitMs = 60000)
{
    QList<qint64> out;
    (void)QTest::qWaitFor([&] {
        out.clear();
        QFile file(pidsFile);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.toLongLong() > 0) out << line.toLongLong();
        return out.size() >= count;
    }, waitMs);
    return out;
}

// Ended, or a zombie nobody has reaped yet.
inline bool gone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0) return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

// Those of `pids` still running after waiting (on events) up to `waitMs`.
inline QList<qint64> left(const QList<qint64>& pids, int waitMs = 20000)
{
    QList<qint64> out;
    (void)QTest::qWaitFor([&] {
        out.clear();
        for (const qint64 pid : pids)
            if (!gone(pid)) out << pid;
        return out.isEmpty();
    }, waitMs);
    return out;
}

// Whatever a test's checks said, nothing it started outlives it.
inline void killAll(const QList<qint64>& pids)
{
    for (const qint64 pid : pids)
        if (!gone(pid)) ::kill(pid_t(pid), SIGKILL);
}

}  // namespace ShellEngine
