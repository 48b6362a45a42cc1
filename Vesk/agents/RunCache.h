#pragma once
#include "agents/FileStamp.h"
#include "agents/Run.h"

#include <QList>
#include <QString>
#include <optional>

// What the store keeps of an agent's finished runs between starts: a finished
// run does not change, so one file per runs folder holds its record, and a
// start reads that file instead of five files of every run. The file names the
// runs folder and the folder's stamp when it was written; it stands only while
// the stamp has not moved (no run came, went or was renamed since).
namespace RunCache {

// The cache file of `runsFolder` (<agent folder>/runs) in `cacheFolder`.
QString fileFor(const QString& cacheFolder, const QString& runsFolder);

// The runs the file holds for `runsFolder` at `stamp`, their folders set as
// RunIndex sets them; nothing when the file is missing, of another folder or
// stamp, or not whole.
std::optional<QList<Run>> read(const QString& file, const QString& runsFolder, const FileStamp& stamp);

// Writes `runs` (the finished ones of the folder) for `runsFolder` at `stamp`,
// atomically and readable by the user alone.
bool write(const QString& file, const QString& runsFolder, const FileStamp& stamp, const QList<Run>& runs);

}  // namespace RunCache
