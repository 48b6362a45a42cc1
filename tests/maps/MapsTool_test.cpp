/*
 * Runs the maps command line tool from its argument words to its printed JSON, against a fake map
 * service that stands in for searches, routes and distances. A test scripts the fake first, then
 * calls run, and then checks both the returned value and the requests that the fake recorded.
 * Scripting has to come before run, since the tool asks its questions during that call. Cases in
 * the loops build a new ToolRun each, so request counts and the movable clock start afresh. The
 * clock is a plain variable of the run, which lets the time limit tests pass without waiting 25
 * seconds.
 */
#include "ToolRun.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Written out in full here rather than taken from MapsTool::usage, so that a changed wording in
// the tool fails the first test until this copy is changed too.
const QString usageText =
    QStringLiteral("usage: vesk-maps nearby <query> <lat> <lon> | eta <from> <to> [drive|walk|transit]");

// A value that is not an object yields an empty list, because toObject then returns an empty
// object. A wrong kind of answer therefore shows up as a key mismatch and not as a crash.
QStringList keysOf(const QJsonValue& v)
{
    QStringList k = v.toObject().keys();
    k.sort();
    return k;
}

}  // namespace

// The first word must be known and have enough values after it: three for nearby, two for eta. The
// list covers no words at all, one value too few for each command, an unknown word with plenty of
// values, and known words in the wrong case.
TEST(MapsTool, UsageForMissingOrUnknownWordsAndTooFewValues)
{
    const QList<QStringList> cases = {
        {},
        {"nearby", "cafe", "1"},
        {"eta", "paris"},
        {"route", "a", "b", "c"},
        {"Nearby", "cafe", "1", "2"},
        {"ETA", "a", "b"},
    };
    for (const QStringList& words : cases) {
        ToolRun r;
        EXPECT_EQ(ToolRun::errorOf(r.run(words)), usageText) << words.join(' ').toStdString();
        // The words are judged before the service is asked, so a usage error costs no search.
        EXPECT_TRUE(r.fake.searches.isEmpty());
    }
    EXPECT_EQ(usageText, MapsTool::usage);
}

// A missing mode means drive. An unknown mode is no error: it is routed as Automobile while the
// answer repeats the word as typed, so "bike" comes back as "bike" with a driving estimate.
// Changing the fallback therefore changes the numbers without changing the echoed word.
TEST(MapsTool, ModeWordIsComparedExactlyAndEchoedUnchanged)
{
    struct Case {
        QStringList extra;
        QString echoed;
        MapService::Transport transport;
    };
    // "Walk" with a capital is an unknown word here and falls back to Automobile. Words after the
    // mode are ignored, as the last case shows.
    const QList<Case> cases = {
        {{}, "drive", MapService::Transport::Automobile},
        {{"drive"}, "drive", MapService::Transport::Automobile},
        {{"walk"}, "walk", MapService::Transport::Walking},
        {{"transit"}, "transit", MapService::Transport::Transit},
        {{"Walk"}, "Walk", MapService::Transport::Automobile},
        {{"bike"}, "bike", MapService::Transport::Automobile},
        {{"walk", "ignored"}, "walk", MapService::Transport::Walking},
    };
    for (const Case& c : cases) {
        ToolRun r;
        // Both places are coordinates, so no search is needed and the one recorded request is the
        // estimate.
        const QJsonObject o = r.run(QStringList{"eta", "1,2", "3,4"} + c.extra).toObject();
        EXPECT_EQ(o.value("mode").toString(), c.echoed);
        ASSERT_EQ(r.fake.estimates.size(), 1);
        EXPECT_EQ(r.fake.estimates.first().transport, c.transport) << c.echoed.toStdString();
    }
}

// When the service gives an error text, that text is printed unchanged, including its curly
// apostrophe. When it gives neither a result nor an error, the tool supplies its own words: "no
// results" for a search and "no route" for an estimate.
TEST(MapsTool, FailuresPrintTheirMessage)
{
    struct Case {
        const char* what;
        QStringList words;
        std::function<void(FakeMapService&)> script;
        QString message;
    };
    const QList<Case> cases = {
        {"search with neither", {"nearby", "cafe", "1", "2"},
         [](FakeMapService& f) { f.otherwise = {}; }, "no results"},
        {"search error", {"nearby", "cafe", "1", "2"},
         [](FakeMapService& f) { f.otherwise = {std::nullopt, QStringLiteral("The operation couldn’t be completed.")}; },
         QStringLiteral("The operation couldn’t be completed.")},
        {"route error", {"eta", "1,2", "3,4"},
         [](FakeMapService& f) { f.route = MapService::RouteAnswer{std::nullopt, QStringLiteral("Directions Not Available")}; },
         "Directions Not Available"},
        {"route with neither", {"eta", "1,2", "3,4"},
         [](FakeMapService& f) { f.route = MapService::RouteAnswer{}; }, "no route"},
        {"route of no real length", {"eta", "1,2", "3,4"},
         [](FakeMapService& f) {
             // The first value of the route is its travel time in seconds. The distance and
             // arrival are fine here, but a time that is not a number makes the whole route count
             // as missing, since no minutes can be worked out from it.
             f.route = MapService::RouteAnswer{Route{std::nan(""), 5, QDateTime::currentDateTimeUtc()}, {}};
         },
         "no route"},
    };
    for (const Case& c : cases) {
        ToolRun r;
        c.script(r.fake);
        EXPECT_EQ(ToolRun::errorOf(r.run(c.words)), c.message) << c.what;
    }
}

// The message repeats the place as typed, with its spaces, which is why one expected text has two
// spaces in a row. A search error from the service is replaced by this message too, unlike in
// nearby, where the service's text is shown.
TEST(MapsTool, EtaNamesThePlaceItCouldNotFindAndStopsAtTheOrigin)
{
    struct Case {
        QString from, to;
        std::function<void(FakeMapService&)> script;
        QString message;
        int searches;
    };
    // The search count tells how far the tool got: one when the origin fails, two when the
    // destination fails after a searched origin, and one when the origin is a coordinate pair that
    // needs no search.
    const QList<Case> cases = {
        {"Atlantis", "Paris", [](FakeMapService& f) { f.answers["Paris"] = found({town("Paris", 48.85, 2.35)}); },
         "couldn't find Atlantis", 1},
        {" Atlantis ", "Paris",
         [](FakeMapService& f) {
             f.answers[" Atlantis "] = MapService::SearchAnswer{std::nullopt, QStringLiteral("server down")};
         },
         "couldn't find  Atlantis ", 1},
        {"Paris", "Atlantis", [](FakeMapService& f) { f.answers["Paris"] = found({town("Paris", 48.85, 2.35)}); },
         "couldn't find Atlantis", 2},
        {"48.85,2.35", "Atlantis", [](FakeMapService&) {}, "couldn't find Atlantis", 1},
    };
    for (const Case& c : cases) {
        ToolRun r;
        c.script(r.fake);
        EXPECT_EQ(ToolRun::errorOf(r.run({"eta", c.from, c.to})), c.message);
        EXPECT_EQ(r.fake.searches.size(), c.searches) << c.message.toStdString();
        // Without both ends there is nothing to estimate, so the router must not be asked.
        EXPECT_TRUE(r.fake.estimates.isEmpty());
    }
}

// The two searches depend on each other: the origin has to be found first because its coordinate
// becomes the centre of the region sent with the destination's search.
TEST(MapsTool, DestinationIsSoughtNearTheOriginAndTheOriginWithoutARegion)
{
    ToolRun r;
    // Two places share the name, and the first in the service's order is taken. The second lies
    // far away, so choosing it would show in both the region and the estimate below.
    r.fake.answers["Paris"] = found({town("Paris", 48.85, 2.35), town("Paris", 33.66, -95.55)});
    r.fake.answers["Lyon"] = found({town("Lyon", 45.76, 4.83)});
    const QJsonObject o = r.run({"eta", "Paris", "Lyon"}).toObject();
    ASSERT_EQ(r.fake.searches.size(), 2);
    EXPECT_FALSE(r.fake.searches[0].region.has_value());
    const Region expected{{48.85, 2.35}, 50000, 50000};
    EXPECT_EQ(r.fake.searches[1].region, expected);
    ASSERT_EQ(r.fake.estimates.size(), 1);
    EXPECT_EQ(r.fake.estimates[0].from.coordinate, (Coordinate{48.85, 2.35}));
    EXPECT_EQ(r.fake.estimates[0].to.coordinate, (Coordinate{45.76, 4.83}));
    EXPECT_EQ(o.value("from").toString(), "Paris");
    EXPECT_EQ(o.value("to").toString(), "Lyon");
}

TEST(MapsTool, TravelAnswerHasSixKeysWithTruncatedMinutesAndUtcArrival)
{
    struct Case {
        double seconds;
        double metres;
        qint64 minutes;
        double miles;
    };
    // The second case sits just under both limits: 59.9 seconds is 0 whole minutes, and 80 metres
    // is about 0.0497 miles, which rounds to 0.0. The third has 0.05 miles and rounds up to 0.1.
    const QList<Case> cases = {
        {37 * 60 + 59, 1609.34 * 12.34, 37, 12.3},
        {59.9, 80, 0, 0},
        {3600, 1609.34 * 0.05, 60, 0.1},
        {7200.5, 1609.34 * 2.449, 120, 2.4},
    };
    for (const Case& c : cases) {
        ToolRun r;
        // Arrival given in Paris time comes out in UTC, to the second.
        const QDateTime arrival(QDate(2024, 7, 1), QTime(18, 5, 9, 870), QTimeZone("Europe/Paris"));
        // The arrival is scripted apart from the travel time, so the printed value must come from
        // the route itself. In July Paris is two hours ahead of UTC, so 18:05:09.870 becomes
        // 16:05:09, with the milliseconds dropped and not rounded up to 10.
        r.fake.route = MapService::RouteAnswer{Route{c.seconds, c.metres, arrival}, {}};
        const QJsonObject o = r.run({"eta", "40.7, -74.0", "41,-73"}).toObject();
        EXPECT_EQ(keysOf(o), (QStringList{"arrive", "from", "miles", "minutes", "mode", "to"}));
        EXPECT_TRUE(o.value("minutes").isDouble());
        // toInteger returns its default of -1 for a number with a fraction, so minutes that were
        // not truncated would fail here.
        EXPECT_EQ(o.value("minutes").toInteger(-1), c.minutes);
        EXPECT_DOUBLE_EQ(o.value("miles").toDouble(), c.miles);
        EXPECT_EQ(o.value("arrive").toString(), "2024-07-01T16:05:09Z");
        // Coordinate places have no name: the texts come back unchanged.
        EXPECT_EQ(o.value("from").toString(), "40.7, -74.0");
        EXPECT_EQ(o.value("to").toString(), "41,-73");
    }
}

// A text counts as a coordinate when exactly two of its comma-separated pieces read as numbers,
// after spaces and tabs around each piece are removed. Other pieces are passed over, so "cafe,
// 40.7, -74.0" is a coordinate, whereas "1,2,3" has three numbers and "Main St, 5" has one, and
// both are searched.
TEST(MapsTool, PlaceTextsOfTwoNumbersAreCoordinatesAndOthersAreSearched)
{
    struct Case {
        QString text;
        std::optional<Coordinate> coordinate;  // nothing: searched as text
    };
    const QList<Case> cases = {
        {"40.7, -74.0", Coordinate{40.7, -74.0}},
        {" 40.7 ,\t-74.0\t", Coordinate{40.7, -74.0}},
        {",40.7,,-74.0,", Coordinate{40.7, -74.0}},
        {"+1e1,-.5", Coordinate{10, -0.5}},
        {"cafe, 40.7, -74.0", Coordinate{40.7, -74.0}},
        {"1,2,3", std::nullopt},
        {"Main St, 5", std::nullopt},
        {"40.7", std::nullopt},
        {"nan, 5", std::nullopt},
        {"0x10, 5", std::nullopt},
        {"4 0, 5", std::nullopt},
    };
    for (const Case& c : cases) {
        ToolRun r;
        std::optional<Place> got;
        // Kept apart from got, because an empty got could mean either that the callback never ran
        // or that it ran with no place.
        bool called = false;
        r.fake.otherwise = found({town("Somewhere", 1, 1)});
        // The tool is built directly here instead of through run, because itemFor hands over the
        // place itself, before it is turned into JSON.
        MapsTool tool(r.fake, {});
        tool.itemFor(c.text, std::nullopt, [&](const std::optional<Place>& p) {
            called = true;
            got = p;
        });
        if (c.coordinate) {
            // At once, before returning, with no search.
            EXPECT_TRUE(called) << c.text.toStdString();
            EXPECT_TRUE(r.fake.searches.isEmpty());
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->coordinate, *c.coordinate);
            // Name and address stay unset rather than becoming empty texts or a made-up label.
            EXPECT_FALSE(got->name.has_value());
            EXPECT_FALSE(got->address.has_value());
        } else {
            ASSERT_EQ(r.fake.searches.size(), 1) << c.text.toStdString();
            EXPECT_EQ(r.fake.searches[0].query, c.text);  // the whole text, untrimmed
            EXPECT_FALSE(r.fake.searches[0].region.has_value());
        }
    }
}

// The list is ordered by the rounded miles, the same figure that is printed, and then cut to
// eight. Of the ten places, j at 9.0 and k at 12.0 are dropped.
TEST(MapsTool, NearbyKeepsTheEightNearestWithTiesInTheServiceOrder)
{
    ToolRun r;
    // Miles are the longitude difference here, so the table reads plainly.
    r.fake.metres = [](const Coordinate& a, const Coordinate& b) { return std::abs(b.longitude - a.longitude) * 1609.34; };
    QList<Place> places;
    // The values 2.04, 1.96 and 2.0 are given in an order that tells the sort keys apart: sorting
    // by the unrounded distance would give c, d, b. Equal rounded values also need a stable sort,
    // or b, c and d could change places.
    const QList<QPair<QString, double>> service = {
        {"j", 9.0}, {"b", 2.04}, {"c", 1.96}, {"a", 0.5}, {"k", 12.0},
        {"d", 2.0}, {"e", 3.0}, {"f", 4.0}, {"g", 5.0}, {"h", 6.0},
    };
    // The mileage is passed as the longitude and the search is made from 0, 0, so the scripted
    // distance gives back exactly the number in the table.
    for (const auto& [name, miles] : service) places.append(town(name, 0, miles));
    r.fake.otherwise = found(places);
    const QJsonArray list = r.run({"nearby", "cafe", "0", "0"}).toArray();
    QStringList names;
    QList<double> miles;
    for (const QJsonValue& v : list) {
        names.append(v.toObject().value("name").toString());
        miles.append(v.toObject().value("miles").toDouble());
    }
    // b, c and d all round to 2.0 and keep their order.
    EXPECT_EQ(names, (QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}));
    EXPECT_EQ(miles, (QList<double>{0.5, 2.0, 2.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
}

// A search that succeeds and finds nothing prints an empty array. That differs from an answer with
// neither places nor an error, which is reported as "no results".
TEST(MapsTool, NearbyAnswersEmptyAndShortListsAsTheyAre)
{
    struct Case {
        QList<Place> places;
        int count;
    };
    const QList<Case> cases = {{{}, 0}, {{town("x", 1, 1)}, 1}, {{town("x", 1, 1), town("y", 2, 2), town("z", 3, 3)}, 3}};
    for (const Case& c : cases) {
        ToolRun r;
        r.fake.otherwise = found(c.places);
        const QJsonValue v = r.run({"nearby", "cafe", "1", "1"});
        ASSERT_TRUE(v.isArray());
        EXPECT_EQ(v.toArray().size(), c.count);
        if (c.count == 0) {
            // The raw text is checked as well, since an empty list still has to put out one
            // complete line.
            EXPECT_EQ(r.printed, "[]\n");
        }
    }
}

// A latitude or longitude that does not read as a number becomes 0 and the search goes ahead. No
// trimming happens here, so " 5" and "6 " both become 0, while "-1.5E1" is read as -15 and "+3."
// as 3.
TEST(MapsTool, NearbySearchesAroundTheGivenPointAndMeasuresFromIt)
{
    struct Case {
        QString lat, lon;
        Coordinate centre;
    };
    const QList<Case> cases = {
        {"40.7", "-74.0", {40.7, -74.0}},
        {"word", "12", {0, 12}},
        {" 5", "6 ", {0, 0}},
        {"inf", "1e999", {0, 0}},
        {"-1.5E1", "+3.", {-15, 3}},
    };
    for (const Case& c : cases) {
        ToolRun r;
        // None of the cases is centred on 99, 99, so this value would still be there, and fail the
        // check, if the distance were never measured.
        Coordinate measuredFrom{99, 99};
        r.fake.metres = [&](const Coordinate& a, const Coordinate&) {
            measuredFrom = a;
            return 1609.34;
        };
        r.fake.otherwise = found({town("x", 1, 1)});
        const QJsonArray list = r.run({"nearby", "cafe", c.lat, c.lon}).toArray();
        ASSERT_EQ(r.fake.searches.size(), 1);
        EXPECT_EQ(r.fake.searches[0].query, "cafe");
        // The region is 15000 metres each way, smaller than the 50000 used around an eta's origin.
        const Region expected{c.centre, 15000, 15000};
        EXPECT_EQ(r.fake.searches[0].region, expected) << c.lat.toStdString() << " " << c.lon.toStdString();
        EXPECT_EQ(measuredFrom, c.centre);
        ASSERT_EQ(list.size(), 1);
        EXPECT_DOUBLE_EQ(list[0].toObject().value("miles").toDouble(), 1.0);
    }
}

// A nearby entry has the same seven keys whatever the service knew about the place, so a reader of
// the output need not test for missing ones. Unknown texts are empty strings and not null.
TEST(MapsTool, PlaceObjectsHaveSevenKeysAndEmptyTextsForMissingFields)
{
    Place bare;
    bare.coordinate = {51.5, -0.12};
    Place full = town("Dishoom", 51.51234567891, -0.1276543210987);
    full.address = Place::Address{"12 Upper St Martin's Ln, London", "12 Upper St Martin's Ln, London WC2H 9FB, UK"};
    full.phone = "+44 20 7420 9320";
    full.url = QUrl("https://www.dishoom.com/covent-garden/");
    Place longOnly = town("Long", 51.5, -0.12);
    // With an empty short form the full form is printed. When both are present, as for the second
    // place, the short one wins.
    longOnly.address = Place::Address{{}, "Only the full form"};

    ToolRun r;
    // The latitudes serve as metres, and about 51.5 metres is 0.03 miles, so all three places
    // round to 0.0 and tie.
    r.fake.metres = [](const Coordinate&, const Coordinate& b) { return b.latitude; };  // keeps the order
    r.fake.otherwise = found({bare, full, longOnly});
    const QJsonArray list = r.run({"nearby", "food", "51.5", "-0.12"}).toArray();
    ASSERT_EQ(list.size(), 3);
    const QStringList seven{"address", "lat", "lon", "miles", "name", "phone", "url"};
    for (const QJsonValue& v : list) EXPECT_EQ(keysOf(v), seven);

    const QJsonObject b = list[0].toObject();
    for (const char* key : {"name", "address", "phone", "url"}) {
        EXPECT_TRUE(b.value(key).isString()) << key;
        EXPECT_EQ(b.value(key).toString(), "") << key;
    }
    const QJsonObject f = list[1].toObject();
    EXPECT_EQ(f.value("name").toString(), "Dishoom");
    EXPECT_EQ(f.value("address").toString(), "12 Upper St Martin's Ln, London");
    EXPECT_EQ(f.value("phone").toString(), "+44 20 7420 9320");
    EXPECT_EQ(f.value("url").toString(), "https://www.dishoom.com/covent-garden/");
    // Rounding applies to miles alone. Coordinates keep their full precision, so they can be
    // passed back in as places.
    EXPECT_DOUBLE_EQ(f.value("lat").toDouble(), 51.51234567891);  // unrounded
    EXPECT_DOUBLE_EQ(f.value("lon").toDouble(), -0.1276543210987);
    EXPECT_EQ(list[2].toObject().value("address").toString(), "Only the full form");
    EXPECT_EQ(MapsTool::address(bare), "");
}

// The limit counts from the start of the run and not from the request, and reaching it exactly is
// already too late. In the third case the service does answer, but 25 seconds have passed
// beforehand, so the answer is not used.
TEST(MapsTool, TimesOutTwentyFiveSecondsFromTheStart)
{
    struct Case {
        const char* what;
        qint64 limitMs;
        qint64 clockJumpMs;  // how far the clock moves when the request goes out
        qint64 startedAgoMs;
        bool answers;
    };
    const QList<Case> cases = {
        {"no answer in 25 s", MapsTool::defaultLimitMs, 25000, 0, false},
        {"a shortened limit", 300, 300, 0, false},
        {"started 25 s before the request", MapsTool::defaultLimitMs, 0, 25000, true},
    };
    for (const Case& c : cases) {
        ToolRun r;
        r.limitMs = c.limitMs;
        r.now = r.start.addMSecs(c.startedAgoMs);
        // The clock moves at the moment the request goes out, so the tool has passed its start and
        // is waiting when the limit is reached.
        r.fake.onRequest = [&] { r.now = r.now.addMSecs(c.clockJumpMs); };
        // An empty optional makes the fake hold the answer back in withheld. It is not the same as
        // an empty answer, which would arrive and end the run as "no results".
        if (!c.answers) r.fake.answers["cafe"] = std::nullopt;
        EXPECT_EQ(ToolRun::errorOf(r.run({"nearby", "cafe", "1", "2"})), "timed out") << c.what;
        // An answer that comes after the line is out prints nothing more.
        for (const auto& late : r.fake.withheld) late();
        // Anything the late answers queued must run before the lines are counted, or a second
        // printed line would go unnoticed.
        QCoreApplication::processEvents();
        EXPECT_EQ(r.printed.count('\n'), 1);
    }
}

// Steps 0, 1 and 2 are the search for A, the search for B and the estimate. One limit covers all
// three, so a stall in any of them ends with the same message.
TEST(MapsTool, AnEtaThatStallsAtAnyStepTimesOut)
{
    for (int step = 0; step < 3; ++step) {
        ToolRun r;
        // The stalled request is the last one: the clock reaches the limit there.
        r.fake.onRequest = [&] {
            // The count already includes the request now going out. For step 1 it is 1 at the
            // first search, which leaves the clock alone, and 2 at the second, which moves it to
            // the limit.
            if (r.fake.searches.size() + r.fake.estimates.size() == step + 1) r.now = r.start.addSecs(25);
        };
        // The std::optional wrapper is needed because the two branches of the conditional must
        // share a type, which nullopt and a plain answer do not.
        r.fake.answers["A"] = step == 0 ? std::nullopt : std::optional(found({town("A", 1, 1)}));
        r.fake.answers["B"] = step == 1 ? std::nullopt : std::optional(found({town("B", 2, 2)}));
        if (step == 2) r.fake.route = std::nullopt;
        EXPECT_EQ(ToolRun::errorOf(r.run({"eta", "A", "B"})), "timed out") << step;
        // Nothing may be asked after the stalled step, and nothing before it may be skipped.
        EXPECT_EQ(r.fake.searches.size() + r.fake.estimates.size(), qsizetype(step + 1));
    }
}

// A number that reads well but lies outside the map is refused, unlike an unreadable one such as
// "1e999", which becomes 0. The edges 90 and 180 and their negatives are still allowed.
TEST(MapsTool, NearbyPointsOffTheMapAreAnErrorAndEveryMilesIsANumber)
{
    struct Case {
        QString lat, lon;
        QString error;  // empty: searched
    };
    // When both values are out of range the latitude is reported, as the second case shows.
    const QList<Case> cases = {
        {"48.85", "1e308", MapsTool::longitudeRange},
        {"1e308", "1e308", MapsTool::latitudeRange},
        {"-90.001", "0", MapsTool::latitudeRange},
        {"0", "180.5", MapsTool::longitudeRange},
        {"-90", "-180", {}},
        {"90", "180", {}},
    };
    for (const Case& c : cases) {
        ToolRun r;
        r.fake.otherwise = found({town("x", 1, 1)});
        const QJsonValue got = r.run({"nearby", "paris", c.lat, c.lon});
        const std::string where = (c.lat + " " + c.lon).toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(ToolRun::errorOf(got), c.error) << where;
            EXPECT_TRUE(r.fake.searches.isEmpty()) << where;
            continue;
        }
        ASSERT_EQ(got.toArray().size(), 1) << where;
        // Qt writes a number that is not finite as null, so isDouble fails if the distance could
        // not be computed.
        EXPECT_TRUE(got.toArray()[0].toObject().value("miles").isDouble()) << where;
    }

    // A place the service puts off the map is left out rather than printed with no distance.
    ToolRun r;
    r.fake.otherwise = found({town("off", 1e308, 2), town("x", 1, 1)});
    const QJsonArray list = r.run({"nearby", "paris", "1", "1"}).toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value("name").toString(), "x");
    EXPECT_TRUE(list[0].toObject().value("miles").isDouble());
}
