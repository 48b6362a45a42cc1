// geonames pulls in GLib, whose headers must come before Qt's keyword macros.
#include <geonames.h>

#include "OfflineMaps.h"

#include "Geo.h"
#include "StraightLine.h"
#include "ToolLog.h"
#include "ToolTexts.h"
#include "TownIndex.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {
void dropMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
GLogWriterOutput dropRecord(GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; }
}  // namespace

// The two hooks cover GLib's two logging paths: plain g_log messages reach the default handler,
// structured records the writer. Call this once per process and before the first use of the
// library, since GLib allows the writer function to be set a single time.
void OfflineMaps::silence()
{
    g_log_set_default_handler(dropMessage, nullptr);
    g_log_set_writer_func(dropRecord, nullptr, nullptr);
}

// The state that searches share. `path` is set in the constructor before any search can run;
// `lock` guards `tried` and `index`, as queries may come from several pool threads at once.
struct OfflineMaps::Towns {
    QString path;
    QMutex lock;
    bool tried = false;
    std::shared_ptr<const TownIndex> index;

    QList<Place> matching(const QString& query)
    {
        std::shared_ptr<const TownIndex> towns;
        {
            QMutexLocker locker(&lock);
            if (!tried) {
                // Set before the attempt, so a failed opening is final for this object: later
                // queries go straight to the library and the log gets one line, not one per
                // search.
                tried = true;
                QString why;
                std::shared_ptr<const TownIndex> opened = TownIndex::open(path, &why);
                if (opened && opened->fitsHere(&why))
                    index = std::move(opened);
                else
                    ToolLog::line(QStringLiteral("offline search: ") + why + QStringLiteral("; asking the place library"));
            }
            // Copying the pointer under the lock lets the query below run without it: threads wait
            // for the one opening, not for each other's searches.
            towns = index;
        }
        return towns ? towns->townsMatching(query) : libraryTownsMatching(query);
    }
};

OfflineMaps::OfflineMaps(std::function<QDateTime()> clock, QString towns)
    : m_clock(std::move(clock)), m_towns(std::make_shared<Towns>())
{
    m_towns->path = towns.isEmpty() ? TownIndex::defaultPath() : std::move(towns);
}

OfflineMaps::~OfflineMaps() = default;

double OfflineMaps::speed(Transport transport)
{
    switch (transport) {
    case Transport::Walking: return StraightLine::speed(StraightLine::Way::Walk);
    case Transport::Transit: return StraightLine::speed(StraightLine::Way::Transit);
    case Transport::Automobile: break;
    }
    // Automobile leaves the switch by its break and lands here, at 60 / 3.6, about 16.7 m/s.
    return StraightLine::speed(StraightLine::Way::Drive);
}

QList<Place> OfflineMaps::townsMatching(const QString& query) { return m_towns->matching(query); }

QList<Place> OfflineMaps::libraryTownsMatching(const QString& query)
{
    QList<Place> places;
    const QByteArray utf8 = query.toUtf8();
    guint count = 0;
    GError* error = nullptr;
    // This call blocks until the library has answered. The array of indices is ours to free, and
    // so is each city fetched through one.
    gint* indices = geonames_query_cities_sync(utf8.constData(), GEONAMES_QUERY_DEFAULT, &count, nullptr, &error);
    if (error) g_error_free(error);
    // Without an array the answer is an empty list; the error's text goes no further.
    if (!indices) return places;
    for (guint i = 0; i < count; ++i) {
        GeonamesCity* city = geonames_get_city(indices[i]);
        if (!city) continue;
        Place place;
        const QString name = QString::fromUtf8(geonames_city_get_name(city));
        if (!name.isEmpty()) place.name = name;
        place.coordinate = {geonames_city_get_latitude(city), geonames_city_get_longitude(city)};
        QStringList parts;
        // A missing state or country reads as an empty text and is left out, so the separator
        // stands only between two parts: "Bavaria, Germany", but plain "Monaco".
        for (const char* part : {geonames_city_get_state(city), geonames_city_get_country(city)}) {
            const QString text = QString::fromUtf8(part);
            if (!text.isEmpty()) parts.append(text);
        }
        if (!parts.isEmpty()) place.address = Place::Address{{}, parts.join(QStringLiteral(", "))};
        places.append(place);
        geonames_city_free(city);
    }
    g_free(indices);
    return places;
}

QList<Place> OfflineMaps::ranked(QList<Place> places, const std::optional<Region>& region)
{
    if (!region) return places;
    auto inside = [&](const Place& p) { return region->contains(p.coordinate); };
    // With A outside the region, B 5 km and C 2 km from its centre, the order A, B, C becomes C,
    // B, A. Both steps are stable, so ties keep the library's order.
    const auto firstOutside = std::stable_partition(places.begin(), places.end(), inside);
    std::stable_sort(places.begin(), firstOutside, [&](const Place& a, const Place& b) {
        return Geo::distance(region->centre, a.coordinate) < Geo::distance(region->centre, b.coordinate);
    });
    return places;
}

void OfflineMaps::search(const QString& query, const std::optional<Region>& region, SearchDone done)
{
    // The library (or the index) reads its data on first use: keep that off the main thread.
    QPointer<OfflineMaps> self(this);
    // The task holds its own share of the towns and touches no member of this object, which may be
    // gone before the task ends.
    QThreadPool::globalInstance()->start([self, towns = m_towns, query, region, done = std::move(done)] {
        QList<Place> places = ranked(towns->matching(query), region);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, places = std::move(places), done] {
                // Checked here, on the application's thread, and not in the worker: a search whose
                // object has been destroyed ends without calling `done`.
                if (self) done(SearchAnswer{places, std::nullopt});
            },
            Qt::QueuedConnection);
    });
}

void OfflineMaps::estimate(const Place& from, const Place& to, Transport transport, RouteDone done)
{
    RouteAnswer answer;
    if (!from.coordinate.onMap() || !to.coordinate.onMap()) {
        answer.error = QString::fromLatin1(ToolTexts::offTheMap);
    } else {
        Route route;
        // For 100 km in a straight line this gives 130 km, and by car 130000 / (60 / 3.6) = 7800
        // seconds.
        route.metres = Geo::distance(from.coordinate, to.coordinate) * detourFactor;
        route.seconds = route.metres / speed(transport);
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
        route.arrival = now.addMSecs(qint64(std::llround(route.seconds * 1000)));
        answer.route = route;
    }
    // The answer is ready now but goes through the event loop, so `done` runs after this method
    // has returned, as it does for a search.
    QPointer<OfflineMaps> self(this);
    QMetaObject::invokeMethod(
        this, [self, answer, done = std::move(done)] { if (self) done(answer); }, Qt::QueuedConnection);
}
