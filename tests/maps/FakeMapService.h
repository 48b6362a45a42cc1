#pragma once
#include "maps/Geo.h"
#include "maps/MapService.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

// Map services scripted by a test: places, errors, empty answers, and answers that
// never come (kept, so a test can deliver them late). Every call is recorded.
class FakeMapService : public QObject, public MapService {
public:
    struct SearchCall {
        QString query;
        std::optional<Region> region;
    };
    struct EstimateCall {
        Place from;
        Place to;
        Transport transport;
    };

    // Answers by query; an entry holding nothing never answers. Others get `otherwise`.
    QHash<QString, std::optional<SearchAnswer>> answers;
    SearchAnswer otherwise{QList<Place>{}, std::nullopt};
    // The estimate's answer; nothing means it never answers.
    std::optional<RouteAnswer> route = RouteAnswer{Route{600, 1609.34, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}, {}};
    // Metres between two points; the great circle when empty.
    std::function<double(const Coordinate&, const Coordinate&)> metres;
    // Runs as each request arrives (a test moves its clock here).
    std::function<void()> onRequest;

    QList<SearchCall> searches;
    QList<EstimateCall> estimates;
    QList<std::function<void()>> withheld;  // the answers that never came, ready to send

    void search(const QString& query, const std::optional<Region>& region, SearchDone done) override
    {
        searches.append({query, region});
        if (onRequest) onRequest();
        const std::optional<SearchAnswer> answer = answers.contains(query) ? answers.value(query) : otherwise;
        if (!answer) {
            withheld.append([done] { done(SearchAnswer{QList<Place>{}, std::nullopt}); });
            return;
        }
        QTimer::singleShot(0, this, [done, a = *answer] { done(a); });
    }

    void estimate(const Place& from, const Place& to, Transport transport, RouteDone done) override
    {
        estimates.append({from, to, transport});
        if (onRequest) onRequest();
        if (!route) {
            withheld.append([done] { done(RouteAnswer{Route{60, 100, QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}, {}}); });
            return;
        }
        QTimer::singleShot(0, this, [done, r = *route] { done(r); });
    }

    double distance(const Coordinate& a, const Coordinate& b) const override
    {
        return metres ? metres(a, b) : Geo::distance(a, b);
    }
};
