#pragma once
#include "base/Files.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The parts of the file helpers that guard against what the program does not
// control: names from outside input, writes cut short, crashes between steps.
// Besides what is declared here, writeAtomic() gives a file that is already
// there no more rights for others than it had (a rewrite never widens it),
// makes every missing folder 0700 and syncs it into its parent, and removes the
// temporary files that cut-short writes left in its folder.
namespace Files {

// writeAtomic() for a path named from outside input (the engine's output, a
// link): refused unless the file, every link followed, lands inside `root`
// (itself resolved, so a link the user made to or above it is honoured), and
// never through a dangling link to a folder that is not there.
bool writeInside(const QString& root, const QString& path, const QByteArray& bytes, int mode = Public,
                 QString* error = nullptr);

// Whether `path`, every link followed (a dangling one refused), lands inside `root` resolved.
bool resolvesInside(const QString& root, const QString& path);

// Makes `folder` and any missing folder above it as writeAtomic() does: 0700,
// each synced into its parent. True when it is a folder afterwards.
bool makeFolder(const QString& folder);

// A ".<name>.tmp-<8 hex digits>" file in a folder being written, untouched this
// long, is what a write cut short left behind; no write holds one that long.
constexpr int staleTemporarySeconds = 60;

// Called with each folder synced; for tests of what is made durable.
void setFolderSyncObserver(std::function<void(const QString&)> observer);

}  // namespace Files
