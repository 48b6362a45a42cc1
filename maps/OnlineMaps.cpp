/*
 * Asks a geocoder for places and a router for travel times over HTTP, and turns their JSON into
 * places and routes. A question becomes a URL, goes out through one shared request method, and its
 * reply is read by a static parser that needs no network. An answer carries a value, an error
 * text, or neither, which for a route means that none exists. Callbacks run later from the event
 * loop, and not at all once this object is destroyed.
 */
#include "OnlineMaps.h"

#include "Numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <cmath>

// The version macro must be a string literal, since the two texts are joined at compile time.
const QByteArray OnlineMaps::userAgent = QByteArrayLiteral("vesk-maps/" VESK_MAPS_VERSION);

namespace {

// A service address with its path ending in "/", so the method's name goes beneath it.
QUrl beneath(QUrl base, const QString& method)
{
    // Both "/api" and "/api/" with the method "search" give "/api/search"; an empty path gives
    // "/search".
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    base.setPath(path + method);
    return base;
}

// Fixed notation with a point in every locale: 0.00001 is written "0.000010", not "1e-05". The
// sixth decimal of a degree is about 11 cm.
QString number(double v) { return QString::number(v, 'f', 6); }

// A JSON number, or a text that reads as one (the geocoder writes coordinates as texts).
std::optional<double> numberIn(const QJsonValue& v)
{
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) return Numbers::read(v.toString());
    return std::nullopt;
}

// The first key with a text left after trimming wins, so callers list keys in order of preference.
// Missing keys and values that are not texts count as empty.
QString textIn(const QJsonObject& o, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString text = o.value(QLatin1String(key)).toString().trimmed();
        if (!text.isEmpty()) return text;
    }
    return {};
}

std::optional<QUrl> webAddress(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    // This also accepts a bare host name and gives it the "http" scheme, so such a link passes the
    // test below.
    QUrl url = QUrl::fromUserInput(text);
    // Only web addresses: a "javascript:" or "file:" link from a server is no place's site.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    return url;
}

// A place needs two readable coordinates on the map; without them the entry is dropped. Everything
// else is optional and stays unset when the geocoder leaves it out.
std::optional<Place> placeIn(const QJsonObject& o)
{
    const auto lat = numberIn(o.value(QLatin1String("lat")));
    const auto lon = numberIn(o.value(QLatin1String("lon")));
    if (!lat || !lon) return std::nullopt;
    Place place;
    place.coordinate = {*lat, *lon};
    if (!place.coordinate.onMap()) return std::nullopt;
    const QString name = textIn(o, {"name"});
    if (!name.isEmpty()) place.name = name;

    const QJsonObject parts = o.value(QLatin1String("address")).toObject();
    const QString road = textIn(parts, {"road", "pedestrian", "footway"});
    QString street = road;
    const QString houseNumber = textIn(parts, {"house_number"});
    // House number "12" and road "High Street" in "Leeds" end as "12 High Street, Leeds". A number
    // without a road is ignored, and a locality without a road makes no short form.
    if (!road.isEmpty() && !houseNumber.isEmpty()) street = houseNumber + QLatin1Char(' ') + road;
    QString shortForm;
    if (!street.isEmpty()) {
        const QString locality = textIn(parts, {"city", "town", "village", "hamlet", "suburb"});
        shortForm = locality.isEmpty() ? street : street + QStringLiteral(", ") + locality;
    }
    const QString full = textIn(o, {"display_name"});
    if (!shortForm.isEmpty() || !full.isEmpty()) place.address = Place::Address{shortForm, full};

    const QJsonObject extras = o.value(QLatin1String("extratags")).toObject();
    const QString phone = textIn(extras, {"phone", "contact:phone"});
    if (!phone.isEmpty()) place.phone = phone;
    // Just the first non-empty text is tested: when it is refused, the later keys are not tried.
    place.url = webAddress(textIn(extras, {"website", "contact:website", "url"}));
    return place;
}

}  // namespace

OnlineMaps::OnlineMaps(const QUrl& searchUrl, const QUrl& routeUrl, std::function<QDateTime()> clock)
    : m_searchUrl(searchUrl), m_routeUrl(routeUrl), m_clock(std::move(clock))
{
}

QUrl OnlineMaps::searchRequest(const QString& query, const std::optional<Region>& region) const
{
    QUrl url = beneath(m_searchUrl, QStringLiteral("search"));
    // Encoded by hand: a query item keeps "+", which servers read as a space.
    auto item = [](const char* key, const QString& value) {
        // Commas stay as they are, because the viewbox separates its numbers with them; "a+b c"
        // becomes "a%2Bb%20c".
        return QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value, ","));
    };
    QStringList items{item("q", query), item("format", QStringLiteral("jsonv2")),
                      item("addressdetails", QStringLiteral("1")), item("extratags", QStringLiteral("1"))};
    if (region) {
        // A viewbox without "bounded" is a preference, not a filter.
        const Coordinate sw = region->southWest(), ne = region->northEast();
        // The order is west, north, east, south, with longitude before latitude in each corner.
        items.append(item("viewbox", QStringList{number(sw.longitude), number(ne.latitude), number(ne.longitude),
                                                 number(sw.latitude)}
                                         .join(QLatin1Char(','))));
    }
    // The values are already encoded, so a "&" or "=" typed in the query cannot split an item
    // here.
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QUrl OnlineMaps::routeRequest(const Coordinate& from, const Coordinate& to, const QString& profile) const
{
    // The router takes longitude first, the reverse of Coordinate's order:
    // "route/v1/foot/10.000000,50.000000;11.000000,51.000000".
    QUrl url = beneath(m_routeUrl, QStringLiteral("route/v1/") + profile + QLatin1Char('/') + number(from.longitude)
                                       + QLatin1Char(',') + number(from.latitude) + QLatin1Char(';')
                                       + number(to.longitude) + QLatin1Char(',') + number(to.latitude));
    // Leaves out the route's geometry, which readRoute does not use.
    url.setQuery(QStringLiteral("overview=false"));
    return url;
}

void OnlineMaps::get(const QUrl& url, std::function<void(QNetworkReply*)> done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = m_network.get(request);
    // `finished` comes after failures too, so `done` must check the reply's error. With `this` as
    // context, destroying the object drops the connection.
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // Deletion waits for the event loop, so `done` can still read the reply, but must not keep
        // the pointer.
        reply->deleteLater();
        done(reply);
    });
}

OnlineMaps::SearchAnswer OnlineMaps::readPlaces(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (doc.isObject()) {
        // The geocoder's error object: {"error": text} or {"error": {"message": text}}.
        const QJsonValue e = doc.object().value(QLatin1String("error"));
        const QString text = e.isObject() ? e.toObject().value(QLatin1String("message")).toString() : e.toString();
        if (!text.isEmpty()) return {std::nullopt, text};
    }
    // A body that is not JSON gives a null document and ends here too, as does an object without
    // an error text.
    if (!doc.isArray()) return {std::nullopt, QStringLiteral("the place search gave an answer that does not read")};
    QList<Place> places;
    // Entries that make no place are skipped, so an array can give an empty list, which is still a
    // success and not an error.
    for (const QJsonValue& v : doc.array())
        if (const auto place = placeIn(v.toObject())) places.append(*place);
    return {places, std::nullopt};
}

OnlineMaps::RouteAnswer OnlineMaps::readRoute(const QByteArray& body, const QDateTime& now)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return {std::nullopt, QStringLiteral("the router gave an answer that does not read")};
    const QJsonObject o = doc.object();
    const QString code = o.value(QLatin1String("code")).toString();
    if (code != QLatin1String("Ok")) {
        const QString message = o.value(QLatin1String("message")).toString();
        // Neither route nor error: the router worked but found no way. An "Ok" answer with no
        // routes below reads the same.
        if (code == QLatin1String("NoRoute")) return {};
        // The message is preferred, then the bare code, then a fixed text when the answer has
        // neither.
        return {std::nullopt, message.isEmpty() ? (code.isEmpty() ? QStringLiteral("the router refused") : code) : message};
    }
    const QJsonArray routes = o.value(QLatin1String("routes")).toArray();
    if (routes.isEmpty()) return {};
    const QJsonObject first = routes.first().toObject();
    const auto seconds = numberIn(first.value(QLatin1String("duration")));
    const auto metres = numberIn(first.value(QLatin1String("distance")));
    // The upper bound keeps the milliseconds computed below, at most 1e15, well within 64 bits.
    if (!seconds || !metres || *seconds < 0 || *metres < 0 || *seconds > 1e12)
        return {std::nullopt, QStringLiteral("the router gave a route that does not read")};
    Route route;
    route.seconds = *seconds;
    route.metres = *metres;
    route.arrival = now.addMSecs(qint64(std::llround(*seconds * 1000)));
    return {route, std::nullopt};
}

namespace {
// The text or message a service explains a refusal with, in an answer with an error status.
QString refusalIn(const QByteArray& body)
{
    // A body that is no JSON object, such as an HTML error page, reads as an empty object and
    // gives an empty text; callers then use Qt's own error text.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const QJsonValue e = o.value(QLatin1String("error"));
    if (e.isString()) return e.toString();
    if (e.isObject()) return e.toObject().value(QLatin1String("message")).toString();
    return o.value(QLatin1String("message")).toString();
}
}  // namespace

void OnlineMaps::search(const QString& query, const std::optional<Region>& region, SearchDone done)
{
    get(searchRequest(query, region), [done = std::move(done)](QNetworkReply* reply) {
        // Read before the error check, since a refusal's body often explains it better than the
        // HTTP status.
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            const QString refusal = refusalIn(body);
            done({std::nullopt, refusal.isEmpty() ? reply->errorString() : refusal});
            return;
        }
        done(readPlaces(body));
    });
}

void OnlineMaps::estimate(const Place& from, const Place& to, Transport transport, RouteDone done)
{
    // Left empty, the profile marks a way of travel that this provider has no routes for.
    QString profile;
    switch (transport) {
    case Transport::Transit: break;
    case Transport::Walking: profile = QStringLiteral("foot"); break;
    case Transport::Automobile: profile = QStringLiteral("driving"); break;
    }
    QString refusal;
    if (profile.isEmpty()) refusal = QStringLiteral("no transit routes from this provider");
    else if (m_routeUrl.isEmpty()) refusal = QStringLiteral("no router: VESK_MAPS_ROUTE_URL is not set");
    if (!refusal.isEmpty()) {
        // Refusals are queued so that `done` does not run inside this call, just as with a real
        // request.
        QPointer<OnlineMaps> self(this);
        QMetaObject::invokeMethod(
            this, [self, refusal, done = std::move(done)] { if (self) done({std::nullopt, refusal}); },
            Qt::QueuedConnection);
        return;
    }
    // Taken before the request goes out: the arrival counts from the question, however long the
    // router takes.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    get(routeRequest(from.coordinate, to.coordinate, profile), [done = std::move(done), now](QNetworkReply* reply) {
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            // The router may send "NoRoute" with an error status, which Qt reports as a failure;
            // it must read as it does in readRoute.
            if (QJsonDocument::fromJson(body).object().value(QLatin1String("code")).toString() == QLatin1String("NoRoute")) {
                done({});
                return;
            }
            const QString refusal = refusalIn(body);
            done({std::nullopt, refusal.isEmpty() ? reply->errorString() : refusal});
            return;
        }
        done(readRoute(body, now));
    });
}
