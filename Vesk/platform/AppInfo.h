#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// The application's bundle properties: compiled in, then overridden key by key
// by share/vesk/info.json beside the installed program. Each edition is its own
// application: its identifier, handed down at start, stands in for the
// compiled-in one unless info.json names one (a release build).
namespace AppInfo {

QJsonObject properties();
std::optional<QString> text(const QString& key);  // nothing when absent or not text
QString bundleId();                                // "CFBundleIdentifier", or empty
QString version();                                 // "CFBundleShortVersionString"
// "CFBundleVersion", the build number, is compiled in too (the source tree's commit count).
// The application's resources folder, when it exists: share/vesk beside the
// program (a build tree), else <program>/../share/vesk (an installed tree);
// the VeskResourcesPath property overrides both.
std::optional<QString> resourcesFolder();

// The identifier of the edition this process runs (its development identifier);
// empty restores the compiled-in one.
void setEditionBundleId(const QString& id);

// Tests stand in for info.json; an empty optional restores the real file.
void setForTesting(std::optional<QJsonObject> properties);

}  // namespace AppInfo
