#include "platform/PlaceNamer.h"

#include <QTimer>

namespace {

// No offline reverse geocoder here, and a web service would send the phone's
// position off the computer: no placemarks, answered later like a real lookup.
class LinuxPlaceNamer final : public PlaceNamer {
public:
    void lookUp(double, double, QObject* context, std::function<void(QList<Placemark>)> done) override
    {
        QTimer::singleShot(0, context, [done = std::move(done)] { done({}); });
    }
};

}  // namespace

std::unique_ptr<PlaceNamer> PlaceNamer::makeNative() { return std::make_unique<LinuxPlaceNamer>(); }
