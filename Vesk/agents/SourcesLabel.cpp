/*
 * Builds the one-line label by collecting a part for each source in a fixed order and joining them
 * at the end, so an empty list can fall back to its own wording.
 */
#include "agents/SourcesLabel.h"

#include <QStringList>
#include <QUrl>

namespace SourcesLabel {

QString of(const Mission::Sources& sources)
{
    QStringList parts;
    for (const QString& r : sources.reddit) parts << QStringLiteral("r/") + r;
    if (sources.hn) parts << QStringLiteral("HN \u201C") + *sources.hn + QStringLiteral("\u201D");
    for (const QString& w : sources.web) {
        if (w.startsWith(QLatin1String("http"))) {
            // Strict mode rejects a malformed address instead of repairing it, and the entry is
            // then shown as written.
            const QUrl url(w, QUrl::StrictMode);
            const QString host = url.isValid() ? url.host() : QString();
            parts << (host.isEmpty() ? w : host);
        } else {
            parts << QStringLiteral("web \u201C") + w + QStringLiteral("\u201D");
        }
    }
    if (sources.track)
        for (const QString& c : *sources.track) parts << QStringLiteral("USPS ") + c;
    if (sources.mine.value_or(false)) parts << QStringLiteral("calendar + mail");
    return parts.isEmpty() ? QStringLiteral("the web") : parts.join(QStringLiteral(", "));
}

}  // namespace SourcesLabel
