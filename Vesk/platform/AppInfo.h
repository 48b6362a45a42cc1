#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// The application's bundle properties: compiled in, then overridden key by key
// by share/vesk/info.json beside the installed program.
namespace AppInfo {

QJsonObject properties();
std::optional<QString> text(const QString& key);  // nothing when absent or not text
QString bundleId();                                // "CFBundleIdentifier", or empty
QString version();                                 // "CFBundleShortVersionString"
// The application's resources folder (share/vesk beside the program), when it exists.
std::optional<QString> resourcesFolder();

// Tests replace the properties wholesale; an empty optional restores the real ones.
void setForTesting(std::optional<QJsonObject> properties);

}  // namespace AppInfo
