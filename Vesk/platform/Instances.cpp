#include "platform/Instances.h"

#include "base/Files.h"
#include "base/Json.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>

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
                        {QStringLiteral("started"), Processes::shared().startTime(pid)},
                        {QStringLiteral("version"), version}};
    Files::writeAtomic(pathFor(bundleId), Json::write(o), Files::Private);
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
        Processes& processes = Processes::shared();
        if (processes.alive(pid) && processes.startTime(pid) == o->value(QStringLiteral("started")).toString())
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
