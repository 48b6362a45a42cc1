#pragma once
#include "platform/Service.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Turns a coordinate into the names of the place around it. Qt 6.4 offers no
// reverse geocoder on Linux, so the Linux one answers no placemark.
class Geocoder : public Service<Geocoder> {
public:
    // The names of a place; an absent one is empty.
    struct Placemark {
        QString name;
        QString subLocality;
        QString locality;
        QString administrativeArea;
    };

    static std::unique_ptr<Geocoder> makeNative();

    // `done` runs exactly once, later, on the thread of `context`, unless
    // `context` is destroyed first: with the first placemark found, or none.
    virtual void reverse(double latitude, double longitude, QObject* context,
                         std::function<void(std::optional<Placemark>)> done) = 0;
};
