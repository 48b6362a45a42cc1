#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Which app on this computer holds the relay link: the one whose process the
// claim file "dezuredadur-holder.json" in the phone folder names, or else a
// running sibling build that does not take part in the claim file (its
// info.json lacks "DunmarraDezuredadurClaim": true).
namespace RelayClaim {

QString file(const QString& folder);
// {"pid","app","name","at"} for this process; failures are ignored.
void write(const QString& folder);
// The file names this process.
bool holds(const QString& folder);
// Removes the file when it names this process, never another's.
void release(const QString& folder);
// Another app's name when it holds the link; the sibling scan is skipped when
// VESK_OLVEK_DIR is set.
std::optional<QString> otherHolder(const QString& folder);

// The six sibling bundle identifiers, from the build's configuration.
QStringList siblings();
// Whether the program running as `pid` declares it takes part in the claim file.
bool claims(qint64 pid);

}  // namespace RelayClaim
