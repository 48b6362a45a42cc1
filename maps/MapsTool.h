#pragma once
#include "MapService.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <functional>

// The vesk-maps program: reads its arguments, asks one question of a map service and
// prints one line of JSON, turning the event loop until that line is out or time is up.
class MapsTool : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 defaultLimitMs = 25000;
    static const QString usage;
    // The errors of a nearby point off the map.
    static const QString latitudeRange;
    static const QString longitudeRange;

    struct Options {
        std::function<QDateTime()> clock;            // now; the system clock when empty
        qint64 limitMs = defaultLimitMs;             // from the start to "timed out"
        std::function<void(const QByteArray&)> print; // standard output when empty
    };

    MapsTool(MapService& service, Options options);

    // Answers the arguments (element 0 the program, element 1 the subcommand) and
    // returns once the answer is printed. `started` is when the program began.
    void run(const QStringList& args, const QDateTime& started);

    bool finished() const { return m_finished; }

    // A place's short address, else its full one, else "".
    static QString address(const Place& place);
    static Coordinate coord(const Place& place) { return place.coordinate; }

    // Resolves a place text: a "lat, lon" coordinate at once, else a search (near a
    // coordinate when given). `done` gets the first place found, or nothing.
    void itemFor(const QString& text, const std::optional<Coordinate>& near,
                 std::function<void(const std::optional<Place>&)> done);

Q_SIGNALS:
    void answered();

private:
    void nearby();
    void eta();
    void wait();
    void fail(const QString& message);
    void out(const QJsonValue& value);
    QDateTime now() const;

    MapService& m_service;
    Options m_options;
    QStringList m_args;
    QDateTime m_started;
    bool m_finished = false;
};
