#pragma once
#include "Place.h"
#include "Region.h"
#include "Route.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The map services the tool asks: place search, a place at a coordinate, travel-time
// estimates and distances. Answers come later, on the main thread.
class MapService {
public:
    enum class Transport { Automobile, Walking, Transit };

    // A search answers places, an error, or (rarely) neither.
    struct SearchAnswer {
        std::optional<QList<Place>> places;
        std::optional<QString> error;
    };
    // An estimate answers a route, an error, or neither.
    struct RouteAnswer {
        std::optional<Route> route;
        std::optional<QString> error;
    };
    using SearchDone = std::function<void(const SearchAnswer&)>;
    using RouteDone = std::function<void(const RouteAnswer&)>;

    virtual ~MapService() = default;

    virtual void search(const QString& query, const std::optional<Region>& region, SearchDone done) = 0;
    virtual Place placeAt(const Coordinate& coordinate) const;
    virtual void estimate(const Place& from, const Place& to, Transport transport, RouteDone done) = 0;
    virtual double distance(const Coordinate& a, const Coordinate& b) const;
};
