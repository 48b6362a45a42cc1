#include "platform/Geocoder.h"

#include <QPointer>
#include <QTimer>

namespace {

// Qt 6.4 ships no reverse geocoder that works offline on Linux, and a web
// service would send the user's position off the computer: no placemark.
class LinuxGeocoder final : public Geocoder {
public:
    void reverse(double, double, QObject* context, std::function<void(std::optional<Placemark>)> done) override
    {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
    }
};

}  // namespace

std::unique_ptr<Geocoder> Geocoder::makeNative() { return std::make_unique<LinuxGeocoder>(); }
