/*
 * Steps through the layouts, stores each one as the current setting, asks the caller's picture
 * function for an image, and saves what comes back as a PNG.
 */
#include "shell/FleetShots.h"

#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "platform/Png.h"

namespace FleetShots {

const QStringList& layouts()
{
    static const QStringList names{QStringLiteral("outline"), QStringLiteral("board"), QStringLiteral("org"),
                                   QStringLiteral("teams"),   QStringLiteral("radial"), QStringLiteral("table")};
    return names;
}

int run(const QString& folder, const Picture& picture, FILE* out)
{
    // The feature goes on before the refresh, so the store is read again with missions already
    // enabled.
    Defaults::shared().set(Feature(Feature::missions).setting(), true);
    AgentStore::shared().refresh();
    for (const QString& layout : layouts()) {
        // Stored as well as passed on, so a drawing that reads the setting agrees with the
        // argument. The last layout, "table", stays stored afterwards.
        Defaults::shared().set(layoutKey, layout);
        const std::optional<QImage> image = picture(layout);
        if (!image || image->isNull()) continue;
        const QByteArray png = Png::encode(*image);
        if (png.isEmpty()) continue;
        const QString name = QStringLiteral("fleet-") + layout + QStringLiteral(".png");
        Files::writeAtomic(folder + QLatin1Char('/') + name, png);  // a failed write is not reported
        std::fprintf(out, "wrote %s\n", name.toUtf8().constData());
    }
    std::fflush(out);
    return 0;
}

}  // namespace FleetShots
