#include "platform/Instances.h"

#include "base/Files.h"
#include "base/Json.h"
#include "platform/Processes.h"
#include "platform/XdgFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
// This program's own entry while it is being written (see registerSelf).
std::shared_future<void> ownWrite;

// Readers and the removal at exit see the entry written first.
void awaitOwnWrite()
{
    std::shared_future<void> pending;
    {
        QMutexLocker locker(&lock);
        pending = ownWrite;
    }
    if (pending.valid()) pending.wait();
}

QByteArray entryBytes(qint64 pid, const QString& version)
{
    const QJsonObject o{{QStringLiteral("pid"), pid},
                        {QStringLiteral("started"), Processes::shared().startTime(pid)},
                        {QStringLiteral("version"), version}};
    return Json::write(o);
}

QString pathFor(const QString& bundleId)
{
    QString safe = bundleId;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + safe + QStringLiteral(".json");
}

// This program's lock in the temporary folder, open and held while it runs.
int tempLock = -1;
QByteArray tempLockPath;

const QLatin1String lockPrefix("vesk-running-");
const QLatin1String lockSuffix(".lock");

bool sameFile(int fd, const QByteArray& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

void letGoOfTempLock()
{
    if (tempLock < 0) return;
    // Removed while still held, so no one takes it as a killed copy's meanwhile.
    if (sameFile(tempLock, tempLockPath)) ::unlink(tempLockPath.constData());
    ::close(tempLock);
    tempLock = -1;
    tempLockPath.clear();
}

void holdTempLock()
{
    const QString folder = QDir::tempPath();
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + lockPrefix
                                              + QString::number(QCoreApplication::applicationPid()) + lockSuffix);
    if (tempLock >= 0 && path == tempLockPath) return;
    letGoOfTempLock();
    // A copy that finds the file of a killed copy of this pid holds it a moment to
    // remove it: tried again then, for about a second.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (sameFile(fd, path)) {
                tempLock = fd;
                tempLockPath = path;
                return;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return;
        }
        ::close(fd);
        const timespec pause{0, 5 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void removeOwn()
{
    awaitOwnWrite();
    if (!ownFile.isEmpty()) QFile::remove(ownFile);
    letGoOfTempLock();
}
}  // namespace

QString folder()
{
    return XdgFolders::config() + QStringLiteral("/vesk/running");
}

void writeEntry(const QString& bundleId, qint64 pid, const QString& version)
{
    Files::writeAtomic(pathFor(bundleId), entryBytes(pid, version), Files::Private);
    clearCache();
}

void registerSelf(const QString& bundleId, const QString& version)
{
    if (bundleId.isEmpty()) return;
    const QString path = pathFor(bundleId);
    const QByteArray bytes = entryBytes(QCoreApplication::applicationPid(), version);
    awaitOwnWrite();
    QMutexLocker locker(&lock);
    // Written beside the start, not in its way: a first start makes the folders and
    // syncs each, which a busy disk can hold up for tens of milliseconds.
    ownWrite = std::async(std::launch::async, [path, bytes] { Files::writeAtomic(path, bytes, Files::Private); }).share();
    cache().remove(bundleId);
    holdTempLock();
    const bool first = ownFile.isEmpty();
    ownFile = path;
    if (first) std::atexit(removeOwn);
}

std::optional<Entry> running(const QString& bundleId)
{
    awaitOwnWrite();
    QMutexLocker locker(&lock);
    const qint64 now = clock().elapsed();
    auto it = cache().find(bundleId);
    if (it != cache().end() && now - it->at < 1500) return it->entry;

    std::optional<Entry> entry;
    // An older build registers in ~/.config whatever $XDG_CONFIG_HOME says: looked at too.
    const QString path = pathFor(bundleId);
    const QString former = XdgFolders::formerConfig() + QStringLiteral("/vesk/running/") + QFileInfo(path).fileName();
    for (const QString& file : former == path ? QStringList{path} : QStringList{path, former}) {
        const auto o = Json::readObject(file);
        if (!o) continue;
        const qint64 pid = o->value(QStringLiteral("pid")).toInteger();
        Processes& processes = Processes::shared();
        if (processes.alive(pid) && processes.startTime(pid) == o->value(QStringLiteral("started")).toString()) {
            entry = Entry{pid, o->value(QStringLiteral("version")).toString()};
            break;
        }
    }
    cache().insert(bundleId, Cached{now, entry});
    return entry;
}

bool othersRunning()
{
    awaitOwnWrite();
    const qint64 self = QCoreApplication::applicationPid();
    Processes& processes = Processes::shared();
    QStringList folders{folder()};
    const QString former = XdgFolders::formerConfig() + QStringLiteral("/vesk/running");
    if (former != folders.first()) folders << former;
    for (const QString& f : std::as_const(folders)) {
        // Names read by hand: a name filter would load the pattern engine at start.
        for (const QString& name : QDir(f).entryList(QDir::Files)) {
            if (!name.endsWith(QLatin1String(".json"))) continue;
            const auto o = Json::readObject(f + QLatin1Char('/') + name);
            if (!o) continue;
            const qint64 pid = o->value(QStringLiteral("pid")).toInteger();
            if (pid > 0 && pid != self && processes.alive(pid)
                && processes.startTime(pid) == o->value(QStringLiteral("started")).toString())
                return true;
        }
    }
    return false;
}

bool othersInTemp()
{
    const QString folder = QDir::tempPath();
    const QString own = lockPrefix + QString::number(QCoreApplication::applicationPid()) + lockSuffix;
    bool others = false;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name == own || !name.startsWith(lockPrefix) || !name.endsWith(lockSuffix)) continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;  // another user's, or gone meanwhile
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (sameFile(fd, path)) ::unlink(path.constData());
        } else if (errno == EWOULDBLOCK) {
            others = true;
        }
        ::close(fd);
    }
    return others;
}

void clearCache()
{
    QMutexLocker locker(&lock);
    cache().clear();
}

}  // namespace Instances
