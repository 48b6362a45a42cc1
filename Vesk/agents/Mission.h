#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The content of an agent folder's mission.json. The engine reads the same file,
// so the format binds both sides: strict on reading (a wrong type fails the whole
// file), sorted keys and no nulls on writing. Keys this program does not know are
// kept in `unknown` of the record they sat in and written back with it.
struct Mission {
    struct Sources {
        QStringList reddit;
        std::optional<QString> hn;
        QStringList web;
        std::optional<bool> mine;
        std::optional<QStringList> track;
        QJsonObject unknown;

        bool operator==(const Sources&) const = default;
        static const QStringList& knownKeys();
    };

    struct Satellite {
        QString name = QStringLiteral("agent");
        Sources sources;
        std::optional<QString> model;
        std::optional<QString> effort;
        std::optional<QString> person;
        QJsonObject unknown;

        bool operator==(const Satellite&) const = default;
        static const QStringList& knownKeys();
    };

    struct Schedule {
        std::optional<qint64> everyHours;
        std::optional<QString> dailyAt;
        std::optional<qint64> everyMinutes;
        std::optional<QList<qint64>> weekdays;  // 1 = Sunday … 7 = Saturday
        std::optional<double> startAt;          // seconds since 1970 (UTC)
        std::optional<double> endAt;
        std::optional<double> onceAt;
        std::optional<qint64> everyDays;
        QJsonObject unknown;

        bool operator==(const Schedule&) const = default;
        static const QStringList& knownKeys();

        // Defined with the schedule check (Schedules.cpp).
        // Whether the start, the end and the weekdays allow that instant.
        bool allows(const QDateTime& instant) const;
        // The schedule in one line, times in the user's clock style.
        QString label() const;
        // Abbreviated month and day number of an instant given in seconds since 1970.
        static QString day(double seconds);
    };

    struct Watch {
        QString until;
        QJsonObject unknown;

        bool operator==(const Watch&) const = default;
        static const QStringList& knownKeys();
    };

    QString title;
    QString brief;
    std::optional<QString> icon;
    std::optional<QString> kind;
    std::optional<QString> lead;
    Sources sources;
    std::optional<QList<Satellite>> satellites;
    std::optional<Schedule> schedule;
    std::optional<Watch> watch;
    std::optional<QString> model;
    std::optional<QString> effort;
    std::optional<QStringList> tags;
    std::optional<QString> role;
    std::optional<QString> circle;
    std::optional<QString> objective;
    std::optional<QStringList> plugins;
    QJsonObject unknown;

    bool operator==(const Mission&) const = default;
    static const QStringList& knownKeys();

    // "Routine", "Watch", "Heartbeat" or "Task".
    QString kindLabel() const;
    // A lead with agents under it.
    bool hasSatellites() const { return satellites && !satellites->isEmpty(); }

    // Decodes the bytes of mission.json; nothing when they do not decode as a whole.
    // `why`, when given, names the first problem.
    static std::optional<Mission> decode(const QByteArray& bytes, QString* why = nullptr);
    static std::optional<Mission> decode(const QJsonObject& object, QString* why = nullptr);
    static std::optional<Mission> read(const QString& path);

    // The JSON object to write. `onDisk` is the file's current object, when there
    // is one: keys this program does not know are taken from it first (the engine
    // may have added some since this record was read), then from the record.
    QJsonObject toJson(const QJsonObject& onDisk = {}) const;
    // Indented with sorted keys.
    QByteArray encode(const QJsonObject& onDisk = {}) const;
};

size_t qHash(const Mission::Sources& value, size_t seed = 0);
size_t qHash(const Mission::Satellite& value, size_t seed = 0);
size_t qHash(const Mission::Schedule& value, size_t seed = 0);
size_t qHash(const Mission::Watch& value, size_t seed = 0);
size_t qHash(const Mission& value, size_t seed = 0);
