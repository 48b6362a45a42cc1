/*
 * Turns the callback answers of a map service into one blocking call that prints a line of JSON.
 * run resets the state, starts nearby or eta, and stays in wait until out has set m_finished, be
 * it with a result, an error from fail or the time limit. eta is a chain in which each step starts
 * in the callback of the one before: the start, the destination near it, then the estimate. A
 * callback can come after the time limit, so callbacks check a QPointer to the tool first, and out
 * lets one line through per run.
 */
#include "MapsTool.h"

#include "Numbers.h"
#include "ToolTexts.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

// IndexAnswer.cpp prints the same ToolTexts constants, which keeps the wording of both paths
// equal.
const QString MapsTool::usage = QString::fromLatin1(ToolTexts::usage);
const QString MapsTool::latitudeRange = QString::fromLatin1(ToolTexts::latitudeRange);
const QString MapsTool::longitudeRange = QString::fromLatin1(ToolTexts::longitudeRange);

namespace {

constexpr double nearbySpanMetres = 15000;
constexpr double itemSpanMetres = 50000;
constexpr int nearbyKept = 8;
// The longest wait sets its timer for, in milliseconds, so the clock is looked at again even when
// no answer comes.
constexpr qint64 turnMs = 50;

MapService::Transport transportFor(const QString& mode)
{
    if (mode == QLatin1String("walk")) return MapService::Transport::Walking;
    if (mode == QLatin1String("transit")) return MapService::Transport::Transit;
    return MapService::Transport::Automobile;
}

// Text that is not a number becomes 0 instead of an error, and nearby goes on with 0 for that
// axis.
double readOrZero(const QString& text) { return Numbers::read(text).value_or(0); }

// A missing, invalid or relative URL gives an empty text; others are written percent-encoded.
QString urlText(const Place& place)
{
    if (!place.url || !place.url->isValid() || place.url->isRelative()) return {};
    return place.url->toString(QUrl::FullyEncoded);
}

}  // namespace

// The service is kept by reference, so it has to outlive the tool.
MapsTool::MapsTool(MapService& service, Options options) : m_service(service), m_options(std::move(options)) {}

QDateTime MapsTool::now() const
{
    // wait measures with this too, so a clock given in the options also governs the time limit.
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

void MapsTool::run(const QStringList& args, const QDateTime& started)
{
    // Cleared before the question is asked, since an answer can come at once and out would drop it
    // if the flag were still set from an earlier run.
    m_finished = false;
    m_started = started;
    m_args = args;
    // value gives an empty word when there is no subcommand, which ends in the usage error.
    const QString word = args.value(1);
    if (word == QLatin1String("nearby") && args.size() >= 5)
        nearby();
    else if (word == QLatin1String("eta") && args.size() >= 4)
        eta();
    else
        fail(usage);
    // Returns without turning the loop when the line is already out, as after a usage error.
    wait();
}

void MapsTool::fail(const QString& message)
{
    out(QJsonObject{{QStringLiteral("error"), message}});
}

void MapsTool::out(const QJsonValue& value)
{
    // One line per run: an answer that comes after the first is dropped.
    if (m_finished) return;
    // Set before the print and the signal, so whatever they set off finds the run already
    // finished.
    m_finished = true;
    // Callers pass an array or an object; another kind of value would come out as {}. Compact JSON
    // has no line breaks of its own, so the one added here ends the line.
    const QByteArray line = (value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
                                .toJson(QJsonDocument::Compact)
        + '\n';
    if (m_options.print) {
        m_options.print(line);
    } else {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
    // Wakes wait if its loop is turning. An answer given before wait connects is noticed through
    // m_finished instead.
    Q_EMIT answered();
}

QString MapsTool::address(const Place& place)
{
    if (!place.address) return {};
    if (!place.address->shortForm.isEmpty()) return place.address->shortForm;
    return place.address->fullForm;
}

void MapsTool::wait()
{
    QEventLoop loop;
    const auto connection = connect(this, &MapsTool::answered, &loop, &QEventLoop::quit);
    // The flag ends this loop, not the signal: a quit from the timer or from answered only leads
    // back to this test.
    while (!m_finished) {
        const qint64 elapsed = m_started.msecsTo(now());
        // Counted from m_started, so time spent before run uses up the limit as well.
        if (elapsed >= m_options.limitMs) {
            fail(QStringLiteral("timed out"));
            break;
        }
        // Shortened near the deadline: with a limit of 25000 ms and 24980 gone, the timer gets 20
        // ms, not 50. The test above keeps the remainder positive.
        QTimer::singleShot(std::min(turnMs, m_options.limitMs - elapsed), &loop, &QEventLoop::quit);
        loop.exec();
    }
    disconnect(connection);
}

void MapsTool::nearby()
{
    const QString query = m_args.at(2);
    const Coordinate point{readOrZero(m_args.at(3)), readOrZero(m_args.at(4))};
    // A point off the map has no distances: every number printed is a real one.
    if (std::abs(point.latitude) > 90) {
        fail(latitudeRange);
        return;
    }
    if (std::abs(point.longitude) > 180) {
        fail(longitudeRange);
        return;
    }
    const Region region{point, nearbySpanMetres, nearbySpanMetres};
    // Becomes null if the tool is destroyed before the service answers.
    QPointer<MapsTool> self(this);
    m_service.search(query, region, [self, point](const MapService::SearchAnswer& answer) {
        if (!self) return;
        // Places win over an error if both are set. An empty list is a good answer and prints [].
        if (!answer.places) {
            self->fail(answer.error.value_or(QStringLiteral("no results")));
            return;
        }
        struct Row {
            double miles;
            QJsonObject object;
        };
        QList<Row> rows;
        for (const Place& place : *answer.places) {
            // A place the service puts off the map has no distance to print.
            if (!coord(place).onMap()) continue;
            // Asks the service, which may override the great-circle distance.
            const double miles = Numbers::miles(self->m_service.distance(point, coord(place)));
            if (!std::isfinite(miles)) continue;
            rows.append({miles,
                         QJsonObject{{QStringLiteral("name"), place.name.value_or(QString())},
                                     {QStringLiteral("address"), address(place)},
                                     {QStringLiteral("miles"), miles},
                                     {QStringLiteral("lat"), place.coordinate.latitude},
                                     {QStringLiteral("lon"), place.coordinate.longitude},
                                     {QStringLiteral("phone"), place.phone.value_or(QString())},
                                     {QStringLiteral("url"), urlText(place)}}});
        }
        // Stable, so places with equal miles keep the service's order.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.miles < b.miles; });
        QJsonArray list;
        // Cut after the sort, so the nearest places are kept, not the first ones answered.
        for (qsizetype i = 0; i < rows.size() && i < nearbyKept; ++i) list.append(rows.at(i).object);
        self->out(list);
    });
}

void MapsTool::eta()
{
    const QString fromText = m_args.at(2);
    const QString toText = m_args.at(3);
    const QString mode = m_args.size() > 4 ? m_args.at(4) : QStringLiteral("drive");
    const MapService::Transport transport = transportFor(mode);
    QPointer<MapsTool> self(this);
    // The lambdas can outlive this call, so [=] copies the texts and the mode, and they reach the
    // tool only through self.
    itemFor(fromText, std::nullopt, [=](const std::optional<Place>& from) {
        if (!self) return;
        if (!from) {
            self->fail(QString::fromLatin1(ToolTexts::notFound) + fromText);
            return;
        }
        // Has to wait for the start, whose coordinate is the centre of this search.
        self->itemFor(toText, coord(*from), [=](const std::optional<Place>& to) {
            if (!self) return;
            if (!to) {
                self->fail(QString::fromLatin1(ToolTexts::notFound) + toText);
                return;
            }
            // from and to are references, but [=] copies the places they refer to, so their names
            // are still there when the estimate arrives.
            self->m_service.estimate(*from, *to, transport, [=](const MapService::RouteAnswer& answer) {
                if (!self) return;
                const auto& route = answer.route;
                // A time or distance that is not a real, non-negative amount is no route.
                const bool sound = route && std::isfinite(route->seconds) && route->seconds >= 0
                    && route->seconds < 1e15 && std::isfinite(route->metres) && route->metres >= 0
                    && route->arrival.isValid();
                // The bounds also keep the cast to qint64 below in range: 1e15 seconds is about
                // 1.7e13 minutes.
                if (!sound) {
                    self->fail(answer.error.value_or(QStringLiteral("no route")));
                    return;
                }
                // Minutes are cut to whole ones, so 119 seconds gives 1; arrive is the route's own
                // arrival, not worked out from the seconds.
                self->out(QJsonObject{
                    {QStringLiteral("minutes"), qint64(std::trunc(route->seconds / 60))},
                    {QStringLiteral("miles"), Numbers::miles(route->metres)},
                    {QStringLiteral("mode"), mode},
                    {QStringLiteral("from"), from->name.value_or(fromText)},
                    {QStringLiteral("to"), to->name.value_or(toText)},
                    {QStringLiteral("arrive"), route->arrival.toUTC().toString(Qt::ISODate)}});
            });
        });
    });
}

// done may run before this returns, as for a typed coordinate, or later from the service, so
// callers must cope with both.
void MapsTool::itemFor(const QString& text, const std::optional<Coordinate>& near,
                       std::function<void(const std::optional<Place>&)> done)
{
    QList<double> numbers;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        qsizetype b = 0, e = piece.size();
        auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (b < e && blank(piece.at(b))) ++b;
        while (e > b && blank(piece.at(e - 1))) --e;
        // Pieces that are not numbers are skipped without failing the text. itemFor in
        // IndexAnswer.cpp reads by the same rule, and the two have to change together.
        if (const auto n = Numbers::read(piece.mid(b, e - b))) numbers.append(*n);
    }
    // One number, or three, makes the whole text a search. The pair is passed on without a range
    // check.
    if (numbers.size() == 2) {
        done(m_service.placeAt({numbers.at(0), numbers.at(1)}));
        return;
    }
    std::optional<Region> region;
    if (near) region = Region{*near, itemSpanMetres, itemSpanMetres};
    m_service.search(text, region, [done](const MapService::SearchAnswer& answer) {
        // An error and an empty list both become nothing, which eta reports as not found.
        if (answer.places && !answer.places->isEmpty())
            done(answer.places->first());
        else
            done(std::nullopt);
    });
}
