#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <csignal>
#include <sys/types.h>

// The processes of a session, read from /proc: a run leads a session of its
// own, and what it started stays in it whoever its parent becomes.
namespace Sessions {

// Pids of the session's processes that have not ended (zombies left out).
inline QList<qint64> processes(qint64 session)
{
    QList<qint64> out;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid pgrp session …"
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 4 || fields.at(0) == "Z" || fields.at(0) == "X") continue;
        if (fields.at(3).toLongLong() == session) out << pid;
    }
    return out;
}

// Whatever a test's checks said, nothing of the session outlives it.
inline void killAll(qint64 session)
{
    for (const qint64 pid : processes(session)) ::kill(pid_t(pid), SIGKILL);
}

}  // namespace Sessions
