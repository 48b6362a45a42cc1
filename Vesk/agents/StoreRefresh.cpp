#include "agents/StoreRefresh.h"

#include "base/Files.h"
#include "base/Json.h"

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
    : m_home(std::move(home)), m_engineAgents(std::move(engineAgents)), m_modeFile(std::move(modeFile)), m_runs(runs)
{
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

StoreRefresh::Found StoreRefresh::read()
{
    m_nowMs = FileStamp::nowMs();
    Found found;

    QStringList all = names(m_engineNames, m_engineAgents) + names(m_homeNames, m_home);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());

    QSet<QString> dirs;
    QSet<QString> runsFolders;
    const QString slash = QStringLiteral("/");
    for (const QString& name : std::as_const(all)) {
        // The user's copy wins when it holds persona.md; its runs are always the data folder's.
        QString dir = m_home + slash + name;
        auto personaStamp = FileStamp::of(dir + QStringLiteral("/persona.md"));
        if (!personaStamp) {
            dir = m_engineAgents + slash + name;
            personaStamp = FileStamp::of(dir + QStringLiteral("/persona.md"));
            if (!personaStamp) continue;
        }
        dirs.insert(dir);

        const Persona persona = cached(m_personas[dir], dir + QStringLiteral("/persona.md"), personaStamp,
                                       [](const std::optional<QByteArray>& bytes) {
                                           const auto text = strictUtf8Text(bytes);
                                           return text ? Persona{true, summaryOf(*text)} : Persona{};
                                       });
        if (!persona.readable) continue;

        const QString settingsPath = dir + QStringLiteral("/agent.json");
        const Settings settings = cached(m_settings[dir], settingsPath, FileStamp::of(settingsPath),
                                         [](const std::optional<QByteArray>& bytes) {
                                             const QJsonObject object = bytes ? Json::parseObject(*bytes).value_or(QJsonObject())
                                                                              : QJsonObject();
                                             return Settings{object.value(QStringLiteral("hidden")) == QJsonValue(true),
                                                             Json::textOf(object.value(QStringLiteral("icon")))};
                                         });

        const QString missionPath = dir + QStringLiteral("/mission.json");
        const std::optional<Mission> mission = cached(m_missions[dir], missionPath, FileStamp::of(missionPath),
                                                      [](const std::optional<QByteArray>& bytes) {
                                                          return bytes ? Mission::decode(*bytes) : std::nullopt;
                                                      });

        const QString runsFolder = m_home + slash + name + QStringLiteral("/runs");
        found.runs.insert(name, m_runs.loadRecent(runsFolder, recentRuns));
        runsFolders.insert(runsFolder);

        if (settings.hidden) {
            found.hidden.insert(name);
            continue;
        }
        Agent agent{name, settings.icon.value_or(QStringLiteral("person.crop.circle")), persona.summary, dir, mission};
        if (agent.mission && FileStamp::of(dir + QStringLiteral("/archived")))
            found.archived << std::move(agent);
        else
            found.agents << std::move(agent);
    }
    m_runs.keepOnly(runsFolders);
    keepCacheKeys(m_personas, dirs);
    keepCacheKeys(m_settings, dirs);
    keepCacheKeys(m_missions, dirs);

    found.mode = cached(m_mode, m_modeFile, FileStamp::of(m_modeFile), modeOf);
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
            if (run.status == workingWord) wasWorking.insert(run.dir);
        if (wasWorking.isEmpty()) continue;
        for (const Run& run : *it)
            if (run.status != workingWord && wasWorking.contains(run.dir)) ended.append({it.key(), run});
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
