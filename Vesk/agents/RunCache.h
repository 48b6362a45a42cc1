#pragma once
#include "agents/FileStamp.h"
#include "agents/Run.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// What the store keeps of an agent's finished runs between starts: a finished
// run does not change, so one file per runs folder holds its record, and a
// start reads that file instead of five files of every run. The file names the
// runs folder and the folder's stamp when it was written; it stands only while
// the stamp has not moved (no run came, went or was renamed since). It also
// names the folder's other entries (runs still going, entries that are no run
// yet), so a start whose stamp matches need not list the folder either.
namespace RunCache {

// The finished runs a read left in the file's bytes (read with a window): made
// into runs later, on whichever thread wants them.
struct Rest {
    QByteArray bytes;             // the whole file, checked: a view of `mapping`
    std::shared_ptr<const void> mapping;
    QString runsFolder;
    std::vector<quint32> runs;    // their places in the file, newest first
};

struct Contents {
    QList<Run> runs;      // the finished runs, newest first (with a window, those taken)
    QStringList others;   // the folder's other entries, newest first
    std::shared_ptr<const Rest> rest;  // with a window: the runs left in the file, if any
};

// Where the cache files of the data folder `dataFolder` go: under $XDG_CACHE_HOME
// (~/.cache), in vesk/<folder's name>-<its path's digest>/runs, one folder per data
// folder. A cache left by an earlier build in <data folder>/cache/runs is moved there.
QString folderFor(const QString& dataFolder);

// The cache file of `runsFolder` (<agent folder>/runs) in `cacheFolder`.
QString fileFor(const QString& cacheFolder, const QString& runsFolder);

// What the file holds for `runsFolder` at `stamp`, the runs' folders set as
// RunIndex sets them; nothing when the file is missing, of another folder or
// stamp, or not whole.
std::optional<Contents> read(const QString& file, const QString& runsFolder, const FileStamp& stamp);

// The same, taking of the finished runs only the newest `window` and every one not
// seen (the few a first look shows); the others stay in `Contents::rest`.
std::optional<Contents> readRecent(const QString& file, const QString& runsFolder, const FileStamp& stamp, int window);
// The runs left in the file, newest first, whole; and their ids alone.
QList<Run> restRuns(const Rest& rest);
QStringList restIds(const Rest& rest);

// Writes `runs` (the finished ones of the folder) and the names of the folder's
// other entries for `runsFolder` at `stamp`, atomically and readable by the
// user alone.
bool write(const QString& file, const QString& runsFolder, const FileStamp& stamp, const QList<Run>& runs,
           const QStringList& others = {});

}  // namespace RunCache
