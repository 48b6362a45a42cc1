#include "agents/StoreRefresh.h"

#include "agents/RunCache.h"
#include "agents/StoreWatch.h"
#include "agents/TeamsFile.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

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
    m_data = QFileInfo(m_modeFile).path();
    m_watch->modeName = QFileInfo(m_modeFile).fileName();
    m_watch->teamsName = QFileInfo(TeamsFile::path(m_data)).fileName();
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
    // Its stamp, taken once, is the one the read below is checked against.
    const auto personaOf = [&r](const QString& folder) {
        ++r.m_counters.personaStamps;
        return FileStamp::of(folder + QStringLiteral("/persona.md"));
    };
    QString dir = homeDir;
    auto personaStamp = personaOf(dir);
    if (!personaStamp) {
        dir = engineDir;
        personaStamp = personaOf(dir);
        if (!personaStamp) return look;
    }
    look.dir = dir;
    const QString personaPath = dir + QStringLiteral("/persona.md");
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
    // The mode file is read at every pass; the others' news goes with the answer.
    w.modeReported = false;
    const bool teams = std::exchange(w.teamsReported, false);
    const QSet<QString> marked = std::exchange(w.marked, {});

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
        // A folder not there is seen coming by the nearest folder above it that is.
        // That one is watched first and its child looked for after, so a folder made
        // in between is walked into, not missed.
        auto watchTop = [&](const QString& path) {
            for (int tries = 0; tries < 16; ++tries) {
                if (!w.add(path, {}, Watch::Kind::agents, retry)) return false;
                if (w.descriptors.contains(path)) return true;
                QString below = path;
                for (;;) {
                    const QFileInfo info(below);
                    const QString above = info.path();
                    if (above == below) return false;
                    if (!w.add(above, info.fileName(), Watch::Kind::above, retry)) return false;
                    if (w.descriptors.contains(above)) break;
                    below = above;
                }
                if (!QFileInfo::exists(below)) return true;
            }
            return false;
        };
        // The data folder first: when its agents folder is missing, its watch waits for it too.
        const bool dataWatched = w.add(m_data, {}, Watch::Kind::data, retry);
        const bool engineWatched = watchTop(m_engineAgents);
        const bool homeWatched = watchTop(m_home);
        w.topWatched = dataWatched && engineWatched && homeWatched;
        // Both watched themselves: the folders above them would only wake the store for nothing.
        if (w.descriptors.contains(m_engineAgents) && w.descriptors.contains(m_home)) w.dropAbove();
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
            m_last->teams = teams;
            m_last->marked = marked;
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
    found.teams = teams;
    found.marked = marked;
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
