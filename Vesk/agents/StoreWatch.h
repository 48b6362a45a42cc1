#pragma once
// The watches of one refresh: which folders are watched for which agent, what
// they reported since the last pass, and each agent as its last look found it.
// The watches are read at the start of every pass rather than by the event
// loop, so a pass right after a write (the program's own, or a test's) sees it.
#include "agents/StoreRefresh.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct inotify_event;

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
    // `above`: the nearest folder above an agents folder not there yet, for its coming.
    // `data`: the data folder, for the mode file and teams.json, which are read again
    // while the program runs; it also stands for `above` when the agents folder is missing.
    enum class Kind { agents, agent, runs, run, above, data };
    struct Watched {
        QString path;
        QString name;  // the agent; empty for the agents folders
        Kind kind;
        QSet<QString> awaited;  // `above`, `data`: the entries it waits for, one per missing agents folder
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
    // The data folder's files read while running: the mode file (the refresh reads it)
    // and teams.json (read by whoever shows a team's objective), and the agents whose
    // `done` marker came, went or changed (read by whoever shows a mission's state).
    QString modeName;
    QString teamsName;
    bool modeReported = false;
    bool teamsReported = false;
    QSet<QString> marked;
    QStringList names;        // every agent folder name, sorted
    QStringList engineNames;  // the agents folders' listings as last read
    QStringList homeNames;
    QHash<QString, Look> looks;

    Watch();
    ~Watch();

    // Follows the process of run `dir`; false when it cannot be followed.
    bool follow(const QString& name, const QString& dir, qint64 pid);

    void unfollow(const QString& dir);

    // Takes in the followed processes that ended.
    void reap();

    // Watches folder `path` for agent `name`. False when it is there and cannot
    // be watched; a folder not there is seen coming by the folder above it.
    bool add(const QString& path, const QString& name, Kind kind, bool retry);

    void drop(int wd);

    // Lets go of the folders above the agents folders, once those are watched themselves;
    // the data folder's own watch stays.
    void dropAbove();

    // Takes in every event the watches have queued and the processes that ended.
    void drain();

    void take(const struct inotify_event& event);

    static uint32_t maskFor(Kind kind);

    static bool relevant(const QString& entry);

    static bool runRelevant(const QString& entry);

    void unwatch(const QString& path);

    // Whether the agent's runs going are as the last load read them: each one's
    // folder is watched and reported nothing, and none has a process to look after.
    bool goingStill(const QString& name) const;

    bool anyReported() const
    {
        return topReported || modeReported || teamsReported || !reported.isEmpty() || !goingReported.isEmpty() ||
               !marked.isEmpty();
    }

    // Watches the folders of the agent's runs going now and lets go of the others.
    void followGoing(const QString& name, const QList<Run>& now, bool retry);

    void forget(const QString& name);

    Look look(StoreRefresh& r, const QString& name, bool retry);

    static int& watchLimit();
};
