#pragma once
#include "agents/Agent.h"
#include "agents/FileStamp.h"
#include "agents/RunIndex.h"
#include "agents/RunTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

// One pass over the agent folders of the engine root and the data folder, as
// the store's refresh reads them when they change. The pass itself publishes
// nothing: it answers what it found, and the store publishes what differs.
//
// Files whose stamp has not moved since they were read are not read again and
// folders whose stamp has not moved are not listed again; the answer is the
// same as a full reading would give.
//
// The folders are watched with inotify: the data folder (the mode file, and
// teams.json for others), the agents folders, each agent folder and its runs folder. A pass first takes in what the watches reported, so it
// also sees a change made just before it, then looks again only at the agents
// concerned and at runs still going (a process that ends leaves no trace in the
// folder: each such process is followed by a descriptor that tells when it
// ends). Where a watch cannot be set (the system's limit reached, a folder
// that cannot be watched), that part is looked at on every pass as before.
//
// wakeDescriptor() turns readable when a watch or a followed process has
// something to tell, so the caller needs no beat while restsOnWatches().
class StoreRefresh {
public:
    // An agent and one of its runs that has just finished.
    using EndedRun = std::pair<QString, Run>;

    struct Found {
        QList<Agent> agents;     // listed agents, missions included (the feature gate is the store's)
        QList<Agent> archived;   // missions with an `archived` marker
        QSet<QString> hidden;    // folder names of hidden agents
        RunTable runs;           // every agent whose persona was read, hidden and archived alike
        std::optional<QString> mode;
        // Since the last pass, files no pass reads but others show: teams.json changed,
        // and the agents whose `done` marker changed.
        bool teams = false;
        QSet<QString> marked;
    };

    // How many runs a folder's first load reads at once; the older ones arrive
    // from the background read (RunIndex).
    static constexpr int recentRuns = 20;

    // `home`: <data folder>/agents; `engineAgents`: <engine root>/agents. The
    // runs' cache files go to RunCache::folderFor(<data folder>).
    StoreRefresh(QString home, QString engineAgents, QString modeFile, RunIndex& runs);
    ~StoreRefresh();
    StoreRefresh(const StoreRefresh&) = delete;
    StoreRefresh& operator=(const StoreRefresh&) = delete;

    Found read();

    // Readable when a watched folder changed or a followed process ended; -1 when
    // nothing can be watched.
    int wakeDescriptor() const;
    // Takes in what the watches and the followed processes reported; true when
    // the next pass has something to look at.
    bool takeEvents();
    // Whether the last answer stands until wakeDescriptor() turns readable: every
    // folder watched, every run going watched and its process followed, nothing
    // reported. When false, the caller passes again after a while.
    bool restsOnWatches() const;
    // The safety check: the next pass looks at every agent again, as the first did.
    void lookAgain();

    // Work done so far, for tests and benchmarks.
    struct Counters {
        qint64 passes = 0;
        qint64 quiet = 0;         // passes that looked at no file: nothing was reported
        qint64 agentsRead = 0;    // agent folders looked at again
        qint64 watches = 0;       // watches in place after the last pass
        qint64 unwatched = 0;     // paths looked at on every pass, for want of a watch
        qint64 personaStamps = 0; // persona.md files asked for their stamp
    };
    const Counters& counters() const { return m_counters; }
    // Tests: as if the system allowed at most `limit` watches (-1: its own limit).
    static void setWatchLimitForTesting(int limit);

    // Runs of `after` that `before` had as "working" and that now have another
    // status, over the agents not in `hidden`, each agent's in its stored order.
    // A run is recognised by its folder.
    static QList<EndedRun> endedRuns(const RunTable& before, const RunTable& after, const QSet<QString>& hidden);
    // The one ended run whose result may be spoken: the last of those that are
    // "done", not of kind "voice" or "telegram", no report, and not among the
    // runs `telegramWaiting` (ids) is answering. Nothing when none is left.
    static std::optional<Run> toSpeak(const QList<EndedRun>& ended, const QSet<QString>& telegramWaiting);

    // The first line of a persona that begins with "> ", without those two
    // characters; empty text when there is none.
    static QString summaryOf(const QString& persona);
    // The mode file's text trimmed; nothing when unreadable or blank.
    static std::optional<QString> modeOf(const std::optional<QByteArray>& bytes);

private:
    // A value read from a file, with the stamp it was read at. The stamp is
    // kept only when it may vouch for the value (FileStamp::settled).
    template <typename V>
    struct Cached {
        bool known = false;
        std::optional<FileStamp> stamp;
        V value{};
    };
    struct Persona {
        bool readable = false;
        QString summary;
    };
    struct Settings {
        bool hidden = false;
        std::optional<QString> icon;
    };
    struct Listing {
        std::optional<FileStamp> stamp;
        QStringList names;
    };

    template <typename V, typename Make>
    const V& cached(Cached<V>& cache, const QString& path, const std::optional<FileStamp>& stamp, Make make);
    QStringList names(Listing& listing, const QString& folder);

    QString m_data;  // the data folder: where the mode file and teams.json lie
    QString m_home;
    QString m_engineAgents;
    QString m_modeFile;
    RunIndex& m_runs;
    qint64 m_nowMs = 0;
    Listing m_homeNames;
    Listing m_engineNames;
    QHash<QString, Cached<Persona>> m_personas;                 // by agent folder
    QHash<QString, Cached<Settings>> m_settings;                // by agent folder
    QHash<QString, Cached<std::optional<Mission>>> m_missions;  // by agent folder
    Cached<std::optional<QString>> m_mode;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
    Counters m_counters;
    std::optional<Found> m_last;  // the last answer, given again by a pass that finds nothing to look at
};
