#pragma once
#include <QString>
#include <optional>

// Which builds of this program are running, by bundle id. Each running
// program registers itself with a small file holding its pid, the start time
// of that pid and its version; a stale file (pid gone or reused) counts as
// not running. It also holds a lock in the temporary folder for its lifetime,
// "vesk-running-<pid>.lock", which copies of other homes sharing that folder see.
namespace Instances {

struct Entry {
    qint64 pid = 0;
    QString version;
};

QString folder();  // $XDG_CONFIG_HOME/vesk/running, else ~/.config/vesk/running
// Registers this process under `bundleId` (its own, normally); the file is
// removed at normal exit. It is written on a thread of its own: running() and
// the removal wait for it. The lock in the temporary folder is taken here too.
void registerSelf(const QString& bundleId, const QString& version);
// The running instance of `bundleId`, if any. Answers are cached for about
// a second and a half, since callers ask often.
std::optional<Entry> running(const QString& bundleId);
void clearCache();
// Whether a program other than this process is registered and running, in any
// edition: its temporary files are its own.
bool othersRunning();
// Whether another live copy, of any home, holds its lock in the temporary folder.
// A lock no one holds is a killed copy's: it is removed.
bool othersInTemp();

// For tests: write an entry as another running program would.
void writeEntry(const QString& bundleId, qint64 pid, const QString& version);

}  // namespace Instances
