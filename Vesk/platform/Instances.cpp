#include "platform/Instances.h"

#include "base/Files.h"
#include "base/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace Instances {
namespace {
QMutex lock;
struct Cached {
    qint64 at = 0;
    std::optional<Entry> entry;
};
QHash<QString, Cached>& cache()
{
    static QHash<QString, Cached> c;
    return c;
}
QElapsedTimer& clock()
{
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}
QString ownFile;

QString pathFor(const QString& bundleId)
{
    QString safe = bundleId;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + safe + QStringLiteral(".json");
}

// Field 22 of /proc/<pid>/stat: the process's start time, to tell a reused pid apart.
QString startTime(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    const int close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the command: field 3 is index 0, so field 22 is index 19.
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

bool alive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

void removeOwn()
{
    if (!ownFile.isEmpty()) QFile::remove(ownFile);
}
}  // namespace

QString folder()
{
    return QDir::homePath() + QStringLiteral("/.config/vesk/running");
}

void writeEntry(const QString& bundleId, qint64 pid, const QString& version)
{
    const QJsonObject o{{QStringLiteral("pid"), pid},
                        {QStringLiteral("started"), startTime(pid)},
                        {QStringLiteral("version"), version}};
    Files::writeAtomic(pathFor(bundleId), Json::write(o));
    clearCache();
}

void registerSelf(const QString& bundleId, const QString& version)
{
    if (bundleId.isEmpty()) return;
    writeEntry(bundleId, QCoreApplication::applicationPid(), version);
    QMutexLocker locker(&lock);
    const bool first = ownFile.isEmpty();
    ownFile = pathFor(bundleId);
    if (first) std::atexit(removeOwn);
}

std::optional<Entry> running(const QString& bundleId)
{
    QMutexLocker locker(&lock);
    const qint64 now = clock().elapsed();
    auto it = cache().find(bundleId);
    if (it != cache().end() && now - it->at < 1500) return it->entry;

    std::optional<Entry> entry;
    if (const auto o = Json::readObject(pathFor(bundleId))) {
        const qint64 pid = o->value(QStringLiteral("pid")).toInteger();
        if (alive(pid) && startTime(pid) == o->value(QStringLiteral("started")).toString())
            entry = Entry{pid, o->value(QStringLiteral("version")).toString()};
    }
    cache().insert(bundleId, Cached{now, entry});
    return entry;
}

void clearCache()
{
    QMutexLocker locker(&lock);
    cache().clear();
}

}  // namespace Instances
