#include "agents/Vesk.h"

#include "base/Owner.h"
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
        const auto resources = AppInfo::resourcesFolder();
        if (!resources) return std::nullopt;
        return *resources + QStringLiteral("/vesk");
    }
    return *property;
}

QString path()
{
    // Fixed on first use, held with the long-lived objects so a fresh owner starts afresh.
    struct Fixed {
        QString value = QDir::homePath() + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin");
    };
    return Owner::current().get<Fixed>([] { return new Fixed; }).value;
}

}  // namespace Vesk
