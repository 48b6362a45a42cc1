/*
 * Checks the map service that works without a network: its search over a built-in list of towns,
 * its ranking around a region and its travel estimates. Searches and estimates answer through a
 * callback, so the two helpers run an event loop until the answer is in and then return it as a
 * plain value. Ranking is also tested by itself on made-up points, because there the expected
 * order can be written out in full.
 */
#include "maps/Geo.h"
#include "maps/OfflineMaps.h"
#include "support/QtPrinting.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The search has to answer after it returns. A quit before exec has no effect, so an answer given
// at once would leave the loop running for ever. The callback may write to local variables because
// this function stays in exec until the callback has run.
MapService::SearchAnswer searchNow(OfflineMaps& maps, const QString& query, const std::optional<Region>& region)
{
    MapService::SearchAnswer answer;
    QEventLoop loop;
    maps.search(query, region, [&](const MapService::SearchAnswer& a) {
        answer = a;
        loop.quit();
    });
    loop.exec();
    return answer;
}

MapService::RouteAnswer estimateNow(OfflineMaps& maps, const Place& a, const Place& b, MapService::Transport t)
{
    MapService::RouteAnswer answer;
    bool called = false;
    QEventLoop loop;
    maps.estimate(a, b, t, [&](const MapService::RouteAnswer& r) {
        answer = r;
        called = true;
        loop.quit();
    });
    EXPECT_FALSE(called);  // answers later, as a map service does
    loop.exec();
    return answer;
}

Place at(double lat, double lon)
{
    Place p;
    p.coordinate = {lat, lon};
    return p;
}

}  // namespace

// Hoboken exists in more than one country, so the full form, which holds region and country, is
// what tells the hits apart. Phone and web address stay unset for these towns.
TEST(OfflineMaps, FindsTownsByWordPrefixWithRegionAndCountry)
{
    OfflineMaps maps;
    const auto answer = searchNow(maps, "Hoboken", std::nullopt);
    ASSERT_TRUE(answer.places.has_value());
    ASSERT_GE(answer.places->size(), 2);
    QStringList addresses;
    for (const Place& p : *answer.places) {
        EXPECT_EQ(p.name, QString("Hoboken"));
        EXPECT_FALSE(p.phone.has_value());
        EXPECT_FALSE(p.url.has_value());
        ASSERT_TRUE(p.address.has_value());
        addresses.append(p.address->fullForm);
    }
    EXPECT_TRUE(addresses.contains("New Jersey, United States of America")) << addresses.join(" | ").toStdString();
    EXPECT_TRUE(addresses.contains("Flemish Region, Belgium"));

    // A word's beginning is enough; nothing matches a word no town has.
    const auto prefix = searchNow(maps, "San Fr", std::nullopt);
    ASSERT_TRUE(prefix.places.has_value());
    EXPECT_FALSE(prefix.places->isEmpty());
    for (const Place& p : *prefix.places) EXPECT_TRUE(p.name->contains("San Fr", Qt::CaseInsensitive));
    const auto none = searchNow(maps, "Qwertyuiopzz", std::nullopt);
    // No match is a successful search with an empty list, not a missing one.
    ASSERT_TRUE(none.places.has_value());
    EXPECT_TRUE(none.places->isEmpty());
}

TEST(OfflineMaps, RegionIsAHintThatPutsPlacesInsideFirstNearestTheCentre)
{
    OfflineMaps maps;
    const auto plain = searchNow(maps, "York", std::nullopt);
    ASSERT_TRUE(plain.places.has_value());
    const Region aroundPennsylvania{{39.96, -76.73}, 50000, 50000};
    const auto hinted = searchNow(maps, "York", aroundPennsylvania);
    ASSERT_TRUE(hinted.places.has_value());
    // Nothing is filtered out.
    ASSERT_EQ(hinted.places->size(), plain.places->size());
    EXPECT_TRUE(aroundPennsylvania.contains(hinted.places->first().coordinate));
    // A plain search is free to put another York first. The region around the Pennsylvania one
    // must bring that town to the front.
    EXPECT_EQ(hinted.places->first().address->fullForm, "Pennsylvania, United States of America");
}

TEST(OfflineMaps, RankingKeepsTheLibraryOrderOutsideTheRegion)
{
    // Two points lie about 11 and 1 kilometres from the centre, so they come first, the nearer one
    // leading. The other three are far outside and keep their given order: 10, 10 stays ahead of
    // -10, 5 although it is farther away.
    const QList<Place> places = {at(10, 10), at(0, 0.1), at(-10, 5), at(0, 0.01), at(20, 20)};
    const Region region{{0, 0}, 50000, 50000};
    const QList<Place> ranked = OfflineMaps::ranked(places, region);
    QList<Coordinate> order;
    for (const Place& p : ranked) order.append(p.coordinate);
    EXPECT_EQ(order, (QList<Coordinate>{{0, 0.01}, {0, 0.1}, {10, 10}, {-10, 5}, {20, 20}}));
    EXPECT_EQ(OfflineMaps::ranked(places, std::nullopt).size(), places.size());
}

TEST(OfflineMaps, EstimatesAreNeverShorterThanTheLineAndWalkingIsSlowest)
{
    const QDateTime now(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    // The fixed clock makes the arrival predictable to the millisecond.
    OfflineMaps maps([now] { return now; });
    // The last trip goes nowhere. Its line is 0, so the three times may be equal, and the strict
    // comparison below is skipped for it.
    const QList<QPair<Place, Place>> trips = {
        {at(40.714, -74.006), at(40.744, -74.032)},
        {at(48.85, 2.35), at(45.76, 4.83)},
        {at(1, 1), at(1, 1)},
    };
    for (const auto& [from, to] : trips) {
        const double line = Geo::distance(from.coordinate, to.coordinate);
        QList<double> seconds;
        for (auto t : {MapService::Transport::Walking, MapService::Transport::Transit, MapService::Transport::Automobile}) {
            const auto answer = estimateNow(maps, from, to, t);
            ASSERT_TRUE(answer.route.has_value());
            EXPECT_GE(answer.route->metres, line);
            EXPECT_EQ(answer.route->arrival, now.addMSecs(qint64(std::llround(answer.route->seconds * 1000))));
            seconds.append(answer.route->seconds);
        }
        // The indexes follow the order of the inner loop: 0 is walking, 1 transit and 2 the car.
        EXPECT_GE(seconds[0], seconds[1]);
        EXPECT_GE(seconds[1], seconds[2]);
        if (line > 0) {
            EXPECT_GT(seconds[0], seconds[2]);
        }
    }
}

// A latitude of 95 is beyond the pole. The answer carries an error text, so the caller can tell
// this from an answer with neither route nor error.
TEST(OfflineMaps, APointOffTheMapHasNoRoute)
{
    OfflineMaps maps;
    const auto answer = estimateNow(maps, at(95, 0), at(1, 1), MapService::Transport::Automobile);
    EXPECT_FALSE(answer.route.has_value());
    EXPECT_EQ(answer.error, QString("no route to a point off the map"));
}
