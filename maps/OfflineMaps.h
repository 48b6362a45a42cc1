#pragma once
#include "MapService.h"
#include "StraightLine.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>


// Map services without a network: the towns and cities of the geonames library, read
// from our own index of them when it is there and fits, and travel times estimated from
// the straight line.
class OfflineMaps : public QObject, public MapService {
    Q_OBJECT
public:
    // A route is the great-circle distance times this, never shorter than the line.
    static constexpr double detourFactor = StraightLine::detourFactor;
    // Metres per second for each way of travel; walking is the slowest.
    static double speed(Transport transport);

    // Keeps the library's own warnings off standard error.
    static void silence();

    // `towns` is the index file; TownIndex::defaultPath() when empty.
    explicit OfflineMaps(std::function<QDateTime()> clock = {}, QString towns = {});
    ~OfflineMaps() override;

    void search(const QString& query, const std::optional<Region>& region, SearchDone done) override;
    void estimate(const Place& from, const Place& to, Transport transport, RouteDone done) override;

    // The matches for the query in the library's order, from the index when it can answer
    // (runs on any thread). The first time it cannot, the log says why, once.
    QList<Place> townsMatching(const QString& query);
    // The library's own matches, asked of it.
    static QList<Place> libraryTownsMatching(const QString& query);
    // Places inside the region first, nearest its centre first; the rest keep their order.
    static QList<Place> ranked(QList<Place> places, const std::optional<Region>& region);

private:
    std::function<QDateTime()> m_clock;
    // Shared with the searches in flight, which may outlive this object.
    struct Towns;
    std::shared_ptr<Towns> m_towns;
};
