#pragma once
#include "agents/Run.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// Reads run folders into runs, keeping the finished ones so that a folder the
// engine no longer writes is read only once.
class RunReader {
public:
    // An agent's runs folder as runs, newest first. Finished runs are read once
    // and then served from the cache.
    QList<Run> loadRuns(const QString& runsFolder);
    // Makes the next load read this run folder again (after writing a marker into it).
    void dropCachedRun(const QString& runDir);

    // One run folder, or nothing when it holds no readable input.md.
    static std::optional<Run> readRun(const QString& id, const QString& dir);
    // Whether `pid` is a live process that may be doing a run.
    static bool running(qint64 pid);
    // Whether a run may be served from the cache: its status is a word other than "working".
    static bool finished(const Run& run);

private:
    // Finished runs already read: runs folder → entry name → run. Rebuilt with
    // each load, so folders that are gone leave nothing behind.
    QHash<QString, QHash<QString, Run>> m_cache;
};
