#include "agents/StoreWatch.h"

#include "base/Files.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A descriptor that turns readable when process `pid` ends; -1 with errno set.
int openProcess(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The number in a run's pid file; 0 when there is none.
qint64 pidIn(const QString& runDir)
{
    const auto bytes = Files::read(runDir + QStringLiteral("/pid"));
    if (!bytes) return 0;
    bool ok = false;
    const qint64 pid = bytes->trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

}  // namespace

StoreRefresh::Watch::Watch()
{
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    wake = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    if (wake >= 0 && ::epoll_ctl(wake, EPOLL_CTL_ADD, fd, &e) != 0) {
        ::close(wake);
        wake = -1;
    }
}

StoreRefresh::Watch::~Watch()
{
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) ::close(it.key());
    if (wake >= 0) ::close(wake);
    if (fd >= 0) ::close(fd);
}

bool StoreRefresh::Watch::follow(const QString& name, const QString& dir, qint64 pid)
{
    if (wake < 0) return false;
    const int pfd = openProcess(pid);
    if (pfd < 0) {
        // Gone already: the next pass reads the run again and finds it ended.
        const bool gone = errno == ESRCH;
        if (gone) goingReported.insert(name);
        return gone;
    }
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = pfd;
    if (::epoll_ctl(wake, EPOLL_CTL_ADD, pfd, &e) != 0) {
        ::close(pfd);
        return false;
    }
    processOf.insert(dir, pfd);
    processes.insert(pfd, {name, dir});
    return true;
}

void StoreRefresh::Watch::unfollow(const QString& dir)
{
    const auto it = processOf.constFind(dir);
    if (it == processOf.cend()) return;
    processes.remove(*it);
    ::close(*it);  // leaves the epoll set with it
    processOf.erase(it);
}

void StoreRefresh::Watch::reap()
{
    if (wake < 0 || processes.isEmpty()) return;
    epoll_event events[32];
    for (;;) {
        const int n = ::epoll_wait(wake, events, 32, 0);
        int ended = 0;
        for (int i = 0; i < n; ++i) {
            const auto it = processes.constFind(events[i].data.fd);
            if (it == processes.cend()) continue;
            goingReported.insert(it->first);
            unfollow(it->second);
            ++ended;
        }
        if (ended == 0) break;
    }
}

bool StoreRefresh::Watch::add(const QString& path, const QString& name, Kind kind, bool retry)
{
    if (const auto known = descriptors.constFind(path); known != descriptors.cend()) {
        Watched& watched = byDescriptor[*known];
        // Two missing agents folders may wait on the same folder above them, the data folder among them.
        if (kind == Kind::above && (watched.kind == Kind::above || watched.kind == Kind::data)) watched.awaited.insert(name);
        // A folder watched for a coming agents folder is the data folder: its files are watched too.
        if (kind == Kind::data && watched.kind == Kind::above &&
            ::inotify_add_watch(fd, QFile::encodeName(path).constData(), maskFor(kind)) == *known)
            watched.kind = Kind::data;
        return true;
    }
    if (failed.contains(path) && !retry) return false;
    const int limit = watchLimit();
    int wd = -1;
    if (fd >= 0 && (limit < 0 || descriptors.size() < limit))
        wd = ::inotify_add_watch(fd, QFile::encodeName(path).constData(), maskFor(kind));
    else errno = ENOSPC;
    if (wd >= 0) {
        failed.remove(path);
        // Another path to the same folder (a link) shares the descriptor: the newest path wins.
        if (const auto old = byDescriptor.constFind(wd); old != byDescriptor.cend()) descriptors.remove(old->path);
        byDescriptor.insert(wd, Watched{path, name, kind, kind == Kind::above ? QSet<QString>{name} : QSet<QString>{}});
        descriptors.insert(path, wd);
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        failed.remove(path);
        return true;
    }
    failed.insert(path);
    return false;
}

void StoreRefresh::Watch::drop(int wd)
{
    const auto it = byDescriptor.find(wd);
    if (it == byDescriptor.end()) return;
    descriptors.remove(it->path);
    byDescriptor.erase(it);
}

void StoreRefresh::Watch::dropAbove()
{
    QList<int> above;
    for (auto it = byDescriptor.begin(); it != byDescriptor.end(); ++it) {
        if (it->kind == Kind::data) it->awaited.clear();
        if (it->kind == Kind::above) above << it.key();
    }
    for (const int wd : above) {
        ::inotify_rm_watch(fd, wd);
        drop(wd);
    }
}

void StoreRefresh::Watch::drain()
{
    if (fd < 0) return;
    reap();
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            take(*event);
        }
    }
}

void StoreRefresh::Watch::take(const struct inotify_event& event)
{
    if (event.mask & IN_Q_OVERFLOW) {
        // Events were lost: look at everything again.
        topReported = true;
        for (Look& look : looks) look.clean = false;
        return;
    }
    const auto it = byDescriptor.constFind(event.wd);
    if (it == byDescriptor.cend()) return;
    const Watched watched = *it;
    if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        // The folder is gone or lives elsewhere now: its watch no longer says anything of this path.
        if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(fd, event.wd);
        drop(event.wd);
    }
    const QString entry = event.len ? QFile::decodeName(event.name) : QString();
    switch (watched.kind) {
    case Kind::data:
        // The folder itself gone or moved: both files are read again where it comes back.
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
            modeReported = teamsReported = topReported = true;
            break;
        }
        if (entry == modeName) modeReported = true;
        else if (entry == teamsName) teamsReported = true;
        [[fallthrough]];
    case Kind::above:
        // An entry it waits for, or the folder itself gone. What came below it was never
        // reported entry by entry: an agent folder of one of the two agents folders may have
        // come with runs under a name the other one lists.
        if (entry.isEmpty() || watched.awaited.contains(entry)) {
            topReported = true;
            for (Look& look : looks) look.clean = false;
        }
        break;
    case Kind::agents:
        topReported = true;
        if (!entry.isEmpty()) reported.insert(entry);
        break;
    case Kind::agent:
        // Only what a look reads; the engine writes other files there too. The `done`
        // marker is not read by a look: it is announced to those who show it.
        if (entry.isEmpty() || relevant(entry)) reported.insert(watched.name);
        else if (entry == QLatin1String("done")) marked.insert(watched.name);
        break;
    case Kind::runs:
        reported.insert(watched.name);
        break;
    case Kind::run:
        // Only what a run's reading takes in: its event log grows all the time.
        if (entry.isEmpty() || runRelevant(entry)) goingReported.insert(watched.name);
        break;
    }
}

uint32_t StoreRefresh::Watch::maskFor(Kind kind)
{
    // Entries coming, going or renamed; in an agent or run folder also files written
    // in place, and in the data folder files written and closed (what else is written
    // there need not wake the store at every write).
    uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (kind == Kind::agent || kind == Kind::run) mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
    if (kind == Kind::data) mask |= IN_CLOSE_WRITE | IN_ATTRIB;
    return mask;
}

bool StoreRefresh::Watch::relevant(const QString& entry)
{
    static const QSet<QString> read{QStringLiteral("persona.md"), QStringLiteral("agent.json"),
                                    QStringLiteral("mission.json"), QStringLiteral("archived"),
                                    QStringLiteral("runs")};
    return read.contains(entry);
}

bool StoreRefresh::Watch::runRelevant(const QString& entry)
{
    static const QSet<QString> read{QStringLiteral("input.md"), QStringLiteral("status"), QStringLiteral("pid"),
                                    QStringLiteral("seen"), QStringLiteral("resume"), QStringLiteral("session_id"),
                                    QStringLiteral("kind")};
    return read.contains(entry);
}

void StoreRefresh::Watch::unwatch(const QString& path)
{
    const auto it = descriptors.constFind(path);
    if (it == descriptors.cend()) return;
    const int wd = *it;
    ::inotify_rm_watch(fd, wd);
    drop(wd);
}

bool StoreRefresh::Watch::goingStill(const QString& name) const
{
    if (goingReported.contains(name)) return false;
    const auto mine = going.constFind(name);
    if (mine == going.cend()) return true;
    for (auto it = mine->cbegin(); it != mine->cend(); ++it)
        if (it.value() || !descriptors.contains(it.key())) return false;
    return true;
}

void StoreRefresh::Watch::followGoing(const QString& name, const QList<Run>& now, bool retry)
{
    QSet<QString> dirs;
    for (const Run& run : now) dirs.insert(run.dir());
    QHash<QString, bool>& mine = going[name];
    for (auto it = mine.begin(); it != mine.end();) {
        if (dirs.contains(it.key())) {
            ++it;
            continue;
        }
        unwatch(it.key());
        unfollow(it.key());
        it = mine.erase(it);
    }
    for (const QString& dir : std::as_const(dirs)) {
        if (!mine.contains(dir) || !descriptors.contains(dir)) {
            add(dir, name, Kind::run, retry);
            // Read once more with the watch in place: a write just before it went unseen.
            goingReported.insert(name);
        }
        // A pid file may come after the folder: its process is followed from then on.
        bool everyPass = false;
        if (!processOf.contains(dir))
            if (const qint64 pid = pidIn(dir)) everyPass = !follow(name, dir, pid);
        mine.insert(dir, everyPass);
    }
    if (mine.isEmpty()) going.remove(name);
}

void StoreRefresh::Watch::forget(const QString& name)
{
    for (auto it = byDescriptor.begin(); it != byDescriptor.end();) {
        if (it->name != name || it->kind == Kind::agents || it->kind == Kind::above) {
            ++it;
            continue;
        }
        ::inotify_rm_watch(fd, it.key());
        descriptors.remove(it->path);
        it = byDescriptor.erase(it);
    }
    for (const QString& dir : going.value(name).keys()) unfollow(dir);
    looks.remove(name);
    reported.remove(name);
    going.remove(name);
    goingReported.remove(name);
}

int& StoreRefresh::Watch::watchLimit()
{
    static int limit = -1;
    return limit;
}
