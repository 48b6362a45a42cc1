#pragma once
#include "MapService.h"

#include <QDateTime>
#include <QObject>
#include <functional>

// Map services without a network: the towns and cities of the geonames library, and
// travel times estimated from the straight line.
class OfflineMaps : public QObject, public MapService {
    Q_OBJECT
public:
    // A route is the great-circle distance times this, never shorter than the line.
    static constexpr double detourFactor = 1.3;
    // Metres per second for each way of travel; walking is the slowest.
    static double speed(Transport transport);

    // Keeps the library's own warnings off standard error.
    static void silence();

    explicit OfflineMaps(std::function<QDateTime()> clock = {});

    void search(const QString& query, const std::optional<Region>& region, SearchDone done) override;
    void estimate(const Place& from, const Place& to, Transport transport, RouteDone done) override;

    // The library's matches for the query, in its own order (runs on any thread).
    static QList<Place> townsMatching(const QString& query);
    // Places inside the region first, nearest its centre first; the rest keep their order.
    static QList<Place> ranked(QList<Place> places, const std::optional<Region>& region);

private:
    std::function<QDateTime()> m_clock;
};
