/*
 * Finds the engine's folder, with the environment going before the application's property, and
 * builds the search path for programs.
 */
#include "agents/Vesk.h"

#include "platform/AppInfo.h"

#include <QDir>

namespace Vesk {

std::optional<QString> root()
{
    const QString env = qEnvironmentVariable("VESK_ROOT");
    if (!env.isEmpty()) return env;
    const auto property = AppInfo::text(QStringLiteral("VeskRootPath"));
    if (!property) return std::nullopt;
    if (*property == QLatin1String("@bundle")) {
        // Without a resources folder the answer is no root, not a path made of "/vesk" alone.
        const auto resources = AppInfo::resourcesFolder();
        if (!resources) return std::nullopt;
        return *resources + QStringLiteral("/vesk");
    }
    return *property;
}

QString path()
{
    // Read each time: cheap, and it follows the home folder.
    return QDir::homePath() + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin");
}

}  // namespace Vesk
