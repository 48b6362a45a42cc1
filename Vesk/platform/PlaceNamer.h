#pragma once
#include "platform/Service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Names the place around a coordinate for the phone's location note. Debian's
// Qt 6.4 brings no reverse geocoder, so the Linux one finds no name.
class PlaceNamer : public Service<PlaceNamer> {
public:
    // The names of a place; an unknown one is absent.
    struct Placemark {
        std::optional<QString> name;
        std::optional<QString> subLocality;
        std::optional<QString> locality;
        std::optional<QString> administrativeArea;
    };

    static std::unique_ptr<PlaceNamer> makeNative();

    // `done` runs exactly once, later, on the thread of `context`, unless
    // `context` is destroyed first: with the placemarks found, best first; an
    // empty list when there are none or the lookup failed.
    virtual void lookUp(double latitude, double longitude, QObject* context,
                        std::function<void(QList<Placemark>)> done) = 0;
};
