/*
 * Works out the base folders afresh at each call, from the environment and the home folder.
 */
#include "platform/XdgFolders.h"

#include <QDir>

namespace XdgFolders {
namespace {

QString folder(const char* variable, const QString& fallback)
{
    const QString set = qEnvironmentVariable(variable);
    // A relative value counts as unset: with "conf", config() still answers ~/.config.
    if (!set.isEmpty() && QDir::isAbsolutePath(set)) return QDir::cleanPath(set);
    return QDir::homePath() + fallback;
}

}  // namespace

QString config() { return folder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }
QString cache() { return folder("XDG_CACHE_HOME", QStringLiteral("/.cache")); }
QString formerConfig() { return QDir::homePath() + QStringLiteral("/.config"); }

}  // namespace XdgFolders
