/*
 * Checks the map service that asks a geocoder for places and a router for travel times, using an
 * HTTP peer on the local machine in place of both. A test gives the peer a reply for a path, makes
 * one request through the Online helper, and then checks both what was sent and how the reply was
 * read. The reply has to be set before the request, because the helper does not return until the
 * answer has come. Both services share one peer and are told apart by the start of the path.
 */
#include "support/LoopbackHttp.h"
#include "maps/OnlineMaps.h"
#include "support/QtPrinting.h"

#include <QEventLoop>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// A fixed time of day lets the arrival be checked as exactly this plus the travel time.
const QDateTime now(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);

// The order of the two data members matters: maps is built from the address of peer, so peer must
// be declared, and therefore constructed, first. It is also destroyed last.
struct Online {
    LoopbackHttp peer;
    // One base address ends in a slash and the other does not. Both must lead to well-formed
    // paths, such as /geo/search and /osrm/route/v1/.
    OnlineMaps maps{QUrl(peer.base() + "/geo"), QUrl(peer.base() + "/osrm/"), [] { return now; }};

    // Waits in a local event loop until the callback has stored the answer, so the network
    // exchange looks like an ordinary call to the tests.
    MapService::SearchAnswer search(const QString& query, const std::optional<Region>& region)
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

    // The two points are fixed, since the tests vary just the transport and the reply. They
    // reappear in the request path with six decimals.
    MapService::RouteAnswer estimate(MapService::Transport t)
    {
        Place a, b;
        a.coordinate = {40.714, -74.006};
        b.coordinate = {40.744, -74.032};
        MapService::RouteAnswer answer;
        QEventLoop loop;
        maps.estimate(a, b, t, [&](const MapService::RouteAnswer& r) {
            answer = r;
            loop.quit();
        });
        loop.exec();
        return answer;
    }
};

// The entries differ in what they hold: coordinates as text or as numbers, an empty name, a
// latitude that is no number, and phone and web address with or without the "contact:" prefix.
// Three of the four can be read.
const QByteArray places = R"json([
 {"lat":"40.7419","lon":"-74.0312","name":"Cafe Luna","display_name":"Cafe Luna, 12, Washington Street, Hoboken, Hudson County, New Jersey, 07030, United States",
  "address":{"house_number":"12","road":"Washington Street","city":"Hoboken","state":"New Jersey"},
  "extratags":{"phone":"+1 201 555 0100","website":"www.cafeluna.example/menu"}},
 {"lat":"40.7","lon":"-74.01","name":"","display_name":"Somewhere, New Jersey, United States","address":{"state":"New Jersey"},
  "extratags":{"contact:website":"javascript:alert(1)"}},
 {"lat":"north","lon":"-74.0","name":"Broken"},
 {"lat":40.75,"lon":-74.02,"name":"Numbers","extratags":{"contact:phone":"555","contact:website":"https://numbers.example/"}}
])json";

}  // namespace

TEST(OnlineMaps, SearchAsksTheGeocoderWithTheRegionAsAHint)
{
    struct Case {
        QString query;
        std::optional<Region> region;
    };
    // The first query holds characters with a meaning of their own in a URL. An unescaped & would
    // end the value early and # would cut off the rest of the address.
    const QList<Case> cases = {
        {"Joe's Café & Bar + 5 #1; a=b", Region{{40.7, -74.0}, 15000, 15000}},
        {"Hoboken", std::nullopt},
    };
    for (const Case& c : cases) {
        Online o;
        o.peer.answer("/geo/search", LoopbackHttp::Reply{200, "[]"});
        const auto answer = o.search(c.query, c.region);
        ASSERT_EQ(o.peer.requests.size(), 1);
        const auto& r = o.peer.requests.first();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.url.path(), "/geo/search");
        EXPECT_TRUE(r.headers.value("user-agent").startsWith("vesk-maps/")) << r.headers.value("user-agent").constData();
        const QUrlQuery q(r.url);
        EXPECT_EQ(q.queryItemValue("q", QUrl::FullyDecoded), c.query);
        EXPECT_EQ(q.queryItemValue("format"), "jsonv2");
        EXPECT_EQ(q.queryItemValue("addressdetails"), "1");
        EXPECT_EQ(q.queryItemValue("extratags"), "1");
        // This parameter would turn the box into a filter. Without it, places outside the box can
        // still be found.
        EXPECT_FALSE(q.hasQueryItem("bounded"));
        if (c.region) {
            // left, top, right, bottom: longitudes and latitudes around the centre.
            const QStringList box = q.queryItemValue("viewbox", QUrl::FullyDecoded).split(',');
            ASSERT_EQ(box.size(), 4);
            EXPECT_LT(box[0].toDouble(), -74.0);
            EXPECT_GT(box[1].toDouble(), 40.7);
            EXPECT_GT(box[2].toDouble(), -74.0);
            EXPECT_LT(box[3].toDouble(), 40.7);
            // The region's 15000 metres are its whole height and not the distance from the centre
            // to an edge: 15000 / 111195 is about 0.135 degrees, half of it on each side of 40.7.
            EXPECT_NEAR(box[1].toDouble() - box[3].toDouble(), 15000 / 111195.0, 0.001);
        } else {
            EXPECT_FALSE(q.hasQueryItem("viewbox"));
        }
        ASSERT_TRUE(answer.places.has_value());
        EXPECT_TRUE(answer.places->isEmpty());
    }
}

TEST(OnlineMaps, SearchReadsPlacesWithAddressesPhonesAndWebAddresses)
{
    Online o;
    o.peer.answer("/geo/search", LoopbackHttp::Reply{200, places});
    const auto answer = o.search("cafe", std::nullopt);
    ASSERT_TRUE(answer.places.has_value());
    ASSERT_EQ(answer.places->size(), 3);  // the one without a readable latitude is left out
    const Place& luna = answer.places->at(0);
    EXPECT_EQ(luna.name, QString("Cafe Luna"));
    EXPECT_DOUBLE_EQ(luna.coordinate.latitude, 40.7419);
    EXPECT_DOUBLE_EQ(luna.coordinate.longitude, -74.0312);
    ASSERT_TRUE(luna.address.has_value());
    // The short form joins house number and road, then adds the city, and leaves out the state. An
    // address with nothing but a state, like the next one, gives an empty short form.
    EXPECT_EQ(luna.address->shortForm, "12 Washington Street, Hoboken");
    EXPECT_TRUE(luna.address->fullForm.startsWith("Cafe Luna, 12, Washington Street"));
    EXPECT_EQ(luna.phone, QString("+1 201 555 0100"));
    ASSERT_TRUE(luna.url.has_value());
    EXPECT_EQ(luna.url->toString(), "http://www.cafeluna.example/menu");

    const Place& nameless = answer.places->at(1);
    // An empty name in the reply becomes no name at all, so callers have one case to handle and
    // not two.
    EXPECT_FALSE(nameless.name.has_value());
    EXPECT_EQ(nameless.address->shortForm, "");
    EXPECT_EQ(nameless.address->fullForm, "Somewhere, New Jersey, United States");
    EXPECT_FALSE(nameless.url.has_value());  // not a web address

    // This is the fourth entry of the reply, moved up to index 2 by the unreadable third.
    const Place& numbers = answer.places->at(2);
    EXPECT_DOUBLE_EQ(numbers.coordinate.latitude, 40.75);
    // With neither address parts nor a display name there is no address object, rather than one
    // with two empty forms.
    EXPECT_FALSE(numbers.address.has_value());
    EXPECT_EQ(numbers.phone, QString("555"));
    EXPECT_EQ(numbers.url->toString(), "https://numbers.example/");
}

// An error may come as an object with a message or as a plain text, and with status 200 as well as
// with a failing status, so the status alone does not decide. When the reply gives no message of
// its own, the service must still supply some text.
TEST(OnlineMaps, SearchFailuresCarryTheirOwnText)
{
    struct Case {
        std::optional<LoopbackHttp::Reply> reply;
        QString error;                             // empty: any text
    };
    const QList<Case> cases = {
        {LoopbackHttp::Reply{500, R"({"error":{"code":500,"message":"Internal trouble"}})"}, "Internal trouble"},
        {LoopbackHttp::Reply{400, R"({"error":"Nothing to search for"})"}, "Nothing to search for"},
        {LoopbackHttp::Reply{200, R"({"error":"Unable to geocode"})"}, "Unable to geocode"},
        {LoopbackHttp::Reply{200, "<html>"}, "the place search gave an answer that does not read"},
        {LoopbackHttp::Reply{503, "busy"}, ""},
    };
    for (const Case& c : cases) {
        Online o;
        o.peer.answer("/geo/", c.reply);
        const auto answer = o.search("cafe", std::nullopt);
        EXPECT_FALSE(answer.places.has_value());
        ASSERT_TRUE(answer.error.has_value());
        if (c.error.isEmpty())
            EXPECT_FALSE(answer.error->isEmpty());
        else
            EXPECT_EQ(*answer.error, c.error);
    }
}

// The transport picks the profile in the path: driving for Automobile and foot for Walking.
TEST(OnlineMaps, RoutesComeFromTheRouterByProfile)
{
    struct Case {
        MapService::Transport transport;
        QString profile;
    };
    for (const Case& c : QList<Case>{{MapService::Transport::Automobile, "driving"}, {MapService::Transport::Walking, "foot"}}) {
        Online o;
        // Two routes are offered and the first is used, even though the second is shorter and
        // quicker.
        o.peer.answer("/osrm/route/v1/", LoopbackHttp::Reply{200, R"({"code":"Ok","routes":[{"duration":2279.4,"distance":5000.2},{"duration":1,"distance":1}]})"});
        const auto answer = o.estimate(c.transport);
        ASSERT_EQ(o.peer.requests.size(), 1);
        // The router takes longitude before latitude, the reverse of the order in Coordinate.
        // Swapping them would ask for a different place.
        EXPECT_EQ(o.peer.requests[0].url.path(), "/osrm/route/v1/" + c.profile + "/-74.006000,40.714000;-74.032000,40.744000");
        EXPECT_TRUE(o.peer.requests[0].headers.value("user-agent").startsWith("vesk-maps/"));
        ASSERT_TRUE(answer.route.has_value());
        EXPECT_DOUBLE_EQ(answer.route->seconds, 2279.4);
        EXPECT_DOUBLE_EQ(answer.route->metres, 5000.2);
        // 2279.4 seconds are 2279400 milliseconds, so the fraction of a second is kept in the
        // arrival.
        EXPECT_EQ(answer.route->arrival, now.addMSecs(2279400));
    }
}

// A router that finds no way between the points is not treated as a fault: the answer then has
// neither route nor error, whether it came as a NoRoute code or as an empty list. Other refusals
// pass on the router's message.
TEST(OnlineMaps, RouterRefusalsAndTransit)
{
    struct Case {
        MapService::Transport transport;
        LoopbackHttp::Reply reply;
        std::optional<QString> error;  // nothing: neither a route nor an error
        int requests;
    };
    // Transit is refused without a request, so its scripted reply is never fetched. The last case
    // has a duration of -5, which makes the route unreadable although the code says Ok.
    const QList<Case> cases = {
        {MapService::Transport::Transit, {200, "{}"}, QString("no transit routes from this provider"), 0},
        {MapService::Transport::Automobile, {400, R"({"code":"NoRoute","message":"Impossible route between points"})"}, std::nullopt, 1},
        {MapService::Transport::Automobile, {200, R"({"code":"Ok","routes":[]})"}, std::nullopt, 1},
        {MapService::Transport::Walking, {400, R"({"code":"InvalidQuery","message":"Query string malformed"})"}, QString("Query string malformed"), 1},
        {MapService::Transport::Walking, {200, R"({"code":"Ok","routes":[{"duration":-5,"distance":3}]})"}, QString("the router gave a route that does not read"), 1},
    };
    for (const Case& c : cases) {
        Online o;
        o.peer.answer("/osrm/", c.reply);
        const auto answer = o.estimate(c.transport);
        EXPECT_FALSE(answer.route.has_value());
        EXPECT_EQ(answer.error, c.error);
        EXPECT_EQ(o.peer.requests.size(), c.requests);
    }
}
