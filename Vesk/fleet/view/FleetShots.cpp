/*
 * Draws the fleet pane without a window on screen and writes one PNG for each layout. run() stores
 * a layout in the shared settings and then asks for a picture. pane() ignores its argument and
 * draws whatever layout is stored, so the setting has to be written before each call.
 */
#include "fleet/view/FleetShots.h"

#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "app/Palette.h"
#include "base/Files.h"
#include "fleet/view/FleetPane.h"
#include "hubstate/HubPaneState.h"
#include "platform/Defaults.h"
#include "platform/Png.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace FleetShots {

namespace {
constexpr QSize points(960, 620);
// The image has 1920 × 1240 pixels, while its pixel ratio of 2 lets the pane draw in its own 960 ×
// 620 points.
constexpr int scale = 2;
}  // namespace

const QStringList& layouts()
{
    static const QStringList names = [] {
        QStringList raw;
        for (const FleetLayout l : FleetLayout::all()) raw << l.rawValue();
        return raw;
    }();
    return names;
}

std::optional<QImage> pane(const QString&)
{
    HubPaneState state(&Defaults::shared());
    FleetPane pane(AgentStore::shared(), state, Defaults::shared());
    // The pane is shown and laid out as usual, but no window appears. This must be set before
    // show().
    pane.setAttribute(Qt::WA_DontShowOnScreen, true);
    pane.resize(points);
    pane.show();
    // Let the layouts settle before drawing.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Palette::background(Palette::tone(pane.palette())));
    {
        // The inner scope ends the painter before the image is handed on, as an image should not
        // be returned while still being painted on.
        QPainter painter(&image);
        pane.render(&painter);
    }
    pane.hide();
    // An image that could not be allocated is null, and run() then passes over this layout.
    if (image.isNull()) return std::nullopt;
    return image;
}

int run(const QString& folder, const Picture& picture, FILE* out, FILE* err)
{
    Defaults::shared().set(Feature(Feature::missions).setting(), true);
    AgentStore::shared().refresh();
    for (const QString& layout : layouts()) {
        Defaults::shared().set(layoutKey, layout);
        const std::optional<QImage> image = picture(layout);
        if (!image || image->isNull()) continue;
        const QByteArray png = Png::encode(*image);
        if (png.isEmpty()) continue;
        const QString name = QStringLiteral("fleet-") + layout + QStringLiteral(".png");
        QString why;
        if (Files::writeAtomic(folder + QLatin1Char('/') + name, png, Files::Public, &why)) {
            std::fprintf(out, "wrote %s\n", name.toUtf8().constData());
            std::fflush(out);
        } else {
            std::fprintf(err, "could not write %s: %s\n", name.toUtf8().constData(), why.toUtf8().constData());
            std::fflush(err);
        }
    }
    std::fflush(out);
    return 0;
}

}  // namespace FleetShots
