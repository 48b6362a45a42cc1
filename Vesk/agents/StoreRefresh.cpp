#include "agents/StoreRefresh.h"

#include "agents/RunCache.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString workingWord = QStringLiteral("working");

// UTF-8 that does not decode counts as unreadable.
std::optional<QString> strictUtf8Text(const std::optional<QByteArray>& bytes)
{
    if (!bytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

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

template <typename V>
void keepCacheKeys(QHash<QString, V>& hash, const QSet<QString>& keys)
{
    for (auto it = hash.begin(); it != hash.end();)
        it = keys.contains(it.key()) ? std::next(it) : hash.erase(it);
}

}  // namespace

StoreRefresh::StoreRefresh(QString home, QString engineAgents, QString modeFile, RunIndex& runs)
    : m_home(std::move(home)), m_engineAgents(std::move(engineAgents)), m_modeFile(std::move(modeFile)), m_runs(runs),
      m_watch(std::make_unique<Watch>())
{
    // One file per agent, in the user's cache for this data folder.
    m_runs.setCacheFolder(RunCache::folderFor(QFileInfo(m_home).path()));
}

template <typename V, typename Make>
const V& StoreRefresh::cached(Cached<V>& cache, const QString& path, const std::optional<FileStamp>& stamp, Make make)
{
    if (cache.known && cache.stamp && stamp && *cache.stamp == *stamp) return cache.value;
    // The stamp is taken before the read: a write during the read moves it again.
    cache.value = make(stamp ? Files::read(path) : std::nullopt);
    cache.known = true;
    cache.stamp = stamp && stamp->settled(m_nowMs) ? stamp : std::nullopt;
    return cache.value;
}

QStringList StoreRefresh::names(Listing& listing, const QString& folder)
{
    const auto stamp = FileStamp::of(folder);
    if (!stamp) {
        listing = {};
        return {};
    }
    if (listing.stamp && *listing.stamp == *stamp) return listing.names;
    listing.names = RunIndex::entryNames(folder);
    listing.stamp = stamp->settled(m_nowMs) ? stamp : std::nullopt;
    return listing.names;
}

// The watches of one refresh: which folders are watched for which agent, what
// they reported since the last pass, and each agent as its last look found it.
// The watches are read at the start of every pass rather than by the event
// loop, so a pass right after a write (the program's own, or a test's) sees it.
struct StoreRefresh::Watch {
    // One agent folder as a look found it.
    struct Look {
        bool clean = false;  // every folder it was read from is watched and reported nothing since
        bool listed = false;  // its persona was read
        bool hidden = false;
        bool archived = false;
        bool hasRuns = false;  // the runs folder was there
        QString dir;
        QString runsFolder;
        std::optional<Agent> agent;  // listed and not hidden
    };
    // `above`: the folder above an agents folder not there yet, for its coming.
    enum class Kind { agents, agent, runs, run, above };
    struct Watched {
        QString path;
        QString name;  // the agent; empty for the agents folders
        Kind kind;
    };

    int fd = -1;                      // the inotify instance; -1: everything is looked at every pass
    int wake = -1;                    // readable when `fd` or a followed process has news
    QHash<int, Watched> byDescriptor;
    QHash<QString, int> descriptors;  // by path
    QSet<QString> failed;             // folders that exist and could not be watched
    QSet<QString> reported;           // agents whose folders reported since their last look
    // The agents' runs still going, by run folder: whether it is read at every
    // pass, as a run whose process may end without a trace in the folder and
    // cannot be followed.
    QHash<QString, QHash<QString, bool>> going;
    // The processes of runs going, followed: a descriptor by run folder, and
    // the agent and run folder by descriptor.
    QHash<QString, int> processOf;
    QHash<int, std::pair<QString, QString>> processes;
    QSet<QString> goingReported;      // agents a folder of whose runs going reported
    bool topReported = true;
    bool topWatched = false;
    QStringList names;        // every agent folder name, sorted
    QStringList engineNames;  // the agents folders' listings as last read
    QStringList homeNames;
    QHash<QString, Look> looks;

    Watch()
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
    ~Watch()
    {
        for (auto it = processes.cbegin(); it != processes.cend(); ++it) ::close(it.key());
        if (wake >= 0) ::close(wake);
        if (fd >= 0) ::close(fd);
    }

    // Follows the process of run `dir`; false when it cannot be followed.
    bool follow(const QString& name, const QString& dir, qint64 pid)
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

    void unfollow(const QString& dir)
    {
        const auto it = processOf.constFind(dir);
        if (it == processOf.cend()) return;
        processes.remove(*it);
        ::close(*it);  // leaves the epoll set with it
        processOf.erase(it);
    }

    // Takes in the followed processes that ended.
    void reap()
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

    // Watches folder `path` for agent `name`. False when it is there and cannot
    // be watched; a folder not there is seen coming by the folder above it.
    bool add(const QString& path, const QString& name, Kind kind, bool retry)
    {
        if (descriptors.contains(path)) return true;
        if (failed.contains(path) && !retry) return false;
        const int limit = watchLimit();
        // Entries coming, going or renamed; in an agent folder also files written in place.
        uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        if (kind == Kind::agent || kind == Kind::run) mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
        int wd = -1;
        if (fd >= 0 && (limit < 0 || descriptors.size() < limit)) wd = ::inotify_add_watch(fd, QFile::encodeName(path).constData(), mask);
        else errno = ENOSPC;
        if (wd >= 0) {
            failed.remove(path);
            // Another path to the same folder (a link) shares the descriptor: the newest path wins.
            if (const auto old = byDescriptor.constFind(wd); old != byDescriptor.cend()) descriptors.remove(old->path);
            byDescriptor.insert(wd, Watched{path, name, kind});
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

    void drop(int wd)
    {
        const auto it = byDescriptor.find(wd);
        if (it == byDescriptor.end()) return;
        descriptors.remove(it->path);
        byDescriptor.erase(it);
    }

    // Takes in every event the watches have queued and the processes that ended.
    void drain()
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

    void take(const struct inotify_event& event)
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
        case Kind::above:
            if (entry == watched.name) topReported = true;
            break;
        case Kind::agents:
            topReported = true;
            if (!entry.isEmpty()) reported.insert(entry);
            break;
        case Kind::agent:
            // Only what a look reads; the engine writes other files there too.
            if (entry.isEmpty() || relevant(entry)) reported.insert(watched.name);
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

    static bool relevant(const QString& entry)
    {
        static const QSet<QString> read{QStringLiteral("persona.md"), QStringLiteral("agent.json"),
                                        QStringLiteral("mission.json"), QStringLiteral("archived"),
                                        QStringLiteral("runs")};
        return read.contains(entry);
    }

    static bool runRelevant(const QString& entry)
    {
        static const QSet<QString> read{QStringLiteral("input.md"), QStringLiteral("status"), QStringLiteral("pid"),
                                        QStringLiteral("seen"), QStringLiteral("resume"), QStringLiteral("session_id"),
                                        QStringLiteral("kind")};
        return read.contains(entry);
    }

    void unwatch(const QString& path)
    {
        const auto it = descriptors.constFind(path);
        if (it == descriptors.cend()) return;
        const int wd = *it;
        ::inotify_rm_watch(fd, wd);
        drop(wd);
    }

    // Whether the agent's runs going are as the last load read them: each one's
    // folder is watched and reported nothing, and none has a process to look after.
    bool goingStill(const QString& name) const
    {
        if (goingReported.contains(name)) return false;
        const auto mine = going.constFind(name);
        if (mine == going.cend()) return true;
        for (auto it = mine->cbegin(); it != mine->cend(); ++it)
            if (it.value() || !descriptors.contains(it.key())) return false;
        return true;
    }

    bool anyReported() const { return topReported || !reported.isEmpty() || !goingReported.isEmpty(); }

    // Watches the folders of the agent's runs going now and lets go of the others.
    void followGoing(const QString& name, const QList<Run>& now, bool retry)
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

    void forget(const QString& name)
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

    Look look(StoreRefresh& r, const QString& name, bool retry);

    static int& watchLimit()
    {
        static int limit = -1;
        return limit;
    }
};

StoreRefresh::Watch::Look StoreRefresh::Watch::look(StoreRefresh& r, const QString& name, bool retry)
{
    // Every watch is set before what it watches is read, so a change after the
    // read is reported.
    Look look;
    look.clean = true;
    auto watch = [&](const QString& path, Kind kind) {
        if (!add(path, name, kind, retry)) look.clean = false;
    };
    const QString homeDir = r.m_home + QLatin1Char('/') + name;
    const QString engineDir = r.m_engineAgents + QLatin1Char('/') + name;
    watch(homeDir, Kind::agent);
    watch(engineDir, Kind::agent);
    // The user's copy wins when it holds persona.md; its runs are always the data folder's.
    QString dir = homeDir;
    if (!FileStamp::of(dir + QStringLiteral("/persona.md"))) {
        dir = engineDir;
        if (!FileStamp::of(dir + QStringLiteral("/persona.md"))) return look;
    }
    look.dir = dir;
    const QString personaPath = dir + QStringLiteral("/persona.md");
    const auto personaStamp = FileStamp::of(personaPath);
    if (!personaStamp) {
        look.clean = false;  // gone meanwhile: look again
        return look;
    }
    const Persona persona = r.cached(r.m_personas[dir], personaPath, personaStamp, [](const std::optional<QByteArray>& bytes) {
        const auto text = strictUtf8Text(bytes);
        return text ? Persona{true, summaryOf(*text)} : Persona{};
    });
    if (!persona.readable) return look;

    const QString settingsPath = dir + QStringLiteral("/agent.json");
    const Settings settings = r.cached(r.m_settings[dir], settingsPath, FileStamp::of(settingsPath),
                                       [](const std::optional<QByteArray>& bytes) {
                                           const QJsonObject object = bytes ? Json::parseObject(*bytes).value_or(QJsonObject())
                                                                            : QJsonObject();
                                           return Settings{object.value(QStringLiteral("hidden")) == QJsonValue(true),
                                                           Json::textOf(object.value(QStringLiteral("icon")))};
                                       });

    const QString missionPath = dir + QStringLiteral("/mission.json");
    const std::optional<Mission> mission = r.cached(r.m_missions[dir], missionPath, FileStamp::of(missionPath),
                                                    [](const std::optional<QByteArray>& bytes) {
                                                        return bytes ? Mission::decode(*bytes) : std::nullopt;
                                                    });

    look.runsFolder = homeDir + QStringLiteral("/runs");
    watch(look.runsFolder, Kind::runs);
    look.hasRuns = descriptors.contains(look.runsFolder) || failed.contains(look.runsFolder);
    look.listed = true;
    look.hidden = settings.hidden;
    if (!look.hidden) {
        look.agent = Agent{name, settings.icon.value_or(QStringLiteral("person.crop.circle")), persona.summary, dir, mission};
        look.archived = mission && FileStamp::of(dir + QStringLiteral("/archived"));
    }
    return look;
}

StoreRefresh::~StoreRefresh() = default;

void StoreRefresh::setWatchLimitForTesting(int limit)
{
    Watch::watchLimit() = limit;
}

int StoreRefresh::wakeDescriptor() const
{
    return m_watch->wake;
}

bool StoreRefresh::takeEvents()
{
    m_watch->drain();
    return m_watch->anyReported();
}

bool StoreRefresh::restsOnWatches() const
{
    const Watch& w = *m_watch;
    if (w.wake < 0 || !m_last || !w.topWatched || w.anyReported() || !w.failed.isEmpty()) return false;
    if (w.looks.size() != w.names.size()) return false;
    for (auto it = w.looks.cbegin(); it != w.looks.cend(); ++it)
        if (!it->clean || (it->hasRuns && !m_runs.quiet(it->runsFolder, w.goingStill(it.key())))) return false;
    return true;
}

void StoreRefresh::lookAgain()
{
    m_watch->topReported = true;
    for (Watch::Look& look : m_watch->looks) look.clean = false;
}

StoreRefresh::Found StoreRefresh::read()
{
    ++m_counters.passes;
    m_nowMs = FileStamp::nowMs();
    Watch& w = *m_watch;
    // Paths that could not be watched are tried again now and then: a watch may have come free.
    const bool retry = m_counters.passes % 20 == 0;

    w.drain();

    // The agents folders. Their watches name the agent folder that came, went or
    // was renamed; a folder that cannot be watched is listed at every pass, and
    // when its listing changes every agent is looked at again.
    bool changed = !m_last;
    if (w.topReported || !w.topWatched) {
        const bool reported = w.topReported;
        w.topReported = false;
        if (reported) {
            m_engineNames.stamp.reset();
            m_homeNames.stamp.reset();
        }
        // A folder not there is seen coming by the one above it.
        auto watchTop = [&](const QString& path) {
            if (!w.add(path, {}, Watch::Kind::agents, retry)) return false;
            if (w.descriptors.contains(path)) return true;
            const QFileInfo info(path);
            const QString above = info.path();
            return w.add(above, info.fileName(), Watch::Kind::above, retry) && w.descriptors.contains(above);
        };
        const bool engineWatched = watchTop(m_engineAgents);
        const bool homeWatched = watchTop(m_home);
        w.topWatched = engineWatched && homeWatched;
        QStringList engine = names(m_engineNames, m_engineAgents);
        QStringList home = names(m_homeNames, m_home);
        if (reported) changed = true;
        if (engine != w.engineNames || home != w.homeNames) {
            changed = true;
            if (!reported)
                for (Watch::Look& look : w.looks) look.clean = false;
            QStringList all = engine + home;
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end()), all.end());
            for (const QString& name : std::as_const(w.names))
                if (!std::binary_search(all.cbegin(), all.cend(), name)) w.forget(name);
            w.names = std::move(all);
            w.engineNames = std::move(engine);
            w.homeNames = std::move(home);
        }
    }

    // Nothing reported, every agent watched, no run going: the last answer stands.
    if (!changed && w.reported.isEmpty()) {
        bool still = true;
        for (auto it = w.looks.cbegin(); still && it != w.looks.cend(); ++it)
            still = it->clean && (!it->hasRuns || m_runs.quiet(it->runsFolder, w.goingStill(it.key())));
        if (still && w.looks.size() == w.names.size()) {
            ++m_counters.quiet;
            m_last->mode = cached(m_mode, m_modeFile, FileStamp::of(m_modeFile), modeOf);
            return *m_last;
        }
    }

    Found found;
    QSet<QString> dirs;
    QSet<QString> runsFolders;
    qint64 unclean = 0;
    for (const QString& name : std::as_const(w.names)) {
        Watch::Look& look = w.looks[name];
        if (w.reported.remove(name)) look.clean = false;
        const bool settled = look.clean;
        if (!settled) {
            look = w.look(*this, name, retry);
            ++m_counters.agentsRead;
            if (!look.clean) ++unclean;
        }
        if (!look.dir.isEmpty()) dirs.insert(look.dir);
        if (!look.listed) continue;
        // A watched runs folder that reported nothing has the listing of the last load;
        // its runs going are read again unless their watched folders reported nothing either.
        const RunIndex::Unchanged unchanged = !settled              ? RunIndex::Unchanged::nothing
                                              : w.goingStill(name) ? RunIndex::Unchanged::everything
                                                                   : RunIndex::Unchanged::listing;
        w.goingReported.remove(name);
        found.runs.insert(name, m_runs.loadRecent(look.runsFolder, recentRuns, unchanged));
        if (w.fd >= 0) w.followGoing(name, m_runs.going(look.runsFolder), retry);
        runsFolders.insert(look.runsFolder);
        if (look.hidden) {
            found.hidden.insert(name);
            continue;
        }
        if (look.archived) found.archived << *look.agent;
        else found.agents << *look.agent;
    }
    m_runs.keepOnly(runsFolders);
    keepCacheKeys(m_personas, dirs);
    keepCacheKeys(m_settings, dirs);
    keepCacheKeys(m_missions, dirs);

    found.mode = cached(m_mode, m_modeFile, FileStamp::of(m_modeFile), modeOf);
    m_counters.watches = w.descriptors.size();
    m_counters.unwatched = w.failed.size() + unclean + (w.topWatched ? 0 : 1);
    // An answer equal to the last is given as the last, so the store compares lists by pointer.
    if (m_last && found.agents == m_last->agents) found.agents = m_last->agents;
    if (m_last && found.archived == m_last->archived) found.archived = m_last->archived;
    if (m_last && found.hidden == m_last->hidden) found.hidden = m_last->hidden;
    m_last = found;
    return found;
}

QString StoreRefresh::summaryOf(const QString& persona)
{
    for (const QStringView line : QStringView(persona).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("> "))) return line.mid(2).toString();
    return {};
}

std::optional<QString> StoreRefresh::modeOf(const std::optional<QByteArray>& bytes)
{
    const auto text = strictUtf8Text(bytes);
    if (!text) return std::nullopt;
    QString mode = text->trimmed();
    if (mode.isEmpty()) return std::nullopt;
    return mode;
}

QList<StoreRefresh::EndedRun> StoreRefresh::endedRuns(const RunTable& before, const RunTable& after,
                                                      const QSet<QString>& hidden)
{
    // A run is known by its folder, not by its id alone: two agents may hold
    // runs of the same id, and one agent's working run must not make the
    // other's finished one count as ended. A run's folder lies under its own
    // agent's, so only an agent's own earlier runs can tell that it ended, and
    // an agent whose list did not change has none that ended.
    QList<EndedRun> ended;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (hidden.contains(it.key())) continue;
        const auto was = before.constFind(it.key());
        if (was == before.cend() || (was->constData() == it->constData() && was->size() == it->size())) continue;
        QSet<QString> wasWorking;
        for (const Run& run : *was)
            if (run.status == workingWord) wasWorking.insert(run.dir());
        if (wasWorking.isEmpty()) continue;
        for (const Run& run : *it)
            if (run.status != workingWord && wasWorking.contains(run.dir())) ended.append({it.key(), run});
    }
    return ended;
}

std::optional<Run> StoreRefresh::toSpeak(const QList<EndedRun>& ended, const QSet<QString>& telegramWaiting)
{
    std::optional<Run> last;
    for (const EndedRun& pair : ended) {
        const Run& run = pair.second;
        if (run.status != QLatin1String("done")) continue;
        if (run.kind && (*run.kind == QLatin1String("voice") || *run.kind == QLatin1String("telegram"))) continue;
        if (run.isReport() || telegramWaiting.contains(run.id)) continue;
        last = run;
    }
    return last;
}
