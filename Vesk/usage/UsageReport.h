#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The engine's usage report ("usage today" / "usage 7", and the cached
// usage/last-<period>.json): token counts of a span by day, source, model and
// project, the last plan-limit reading and the saved readings. Only ever
// decoded, whole or not at all; members bear their JSON keys' names.
struct UsageReport {
    // One row of token counts.
    struct Tokens {
        qint64 input = 0;
        qint64 output = 0;
        qint64 cache_write = 0;
        qint64 cache_read = 0;

        qint64 total() const { return input + output + cache_write + cache_read; }
        bool operator==(const Tokens&) const = default;
    };

    // One limit window of a reading.
    struct Window {
        QString name;
        qint64 pct = 0;
        QString resets;                   // as the reading words it; may be empty
        std::optional<double> resetsAt;   // seconds since 1970

        bool operator==(const Window&) const = default;
    };

    // One plan-limit reading.
    struct Limits {
        double at = 0;  // seconds since 1970
        QList<Window> windows;
        std::optional<QStringList> notes;

        bool operator==(const Limits&) const = default;
    };

    // One saved reading: "at" and each window's percentage, by window name, in
    // the engine's order. A year of readings is kept flat: one list each.
    struct Reading {
        QList<std::pair<QString, double>> values;

        // The value of a key (the last one, should a key come twice).
        std::optional<double> value(const QString& key) const;
        QStringList keys() const;
        bool operator==(const Reading&) const = default;
    };

    qint64 days = 0;
    QString from;
    Tokens total;
    QMap<QString, Tokens> by_day;
    QMap<QString, Tokens> by_source;
    QMap<QString, Tokens> by_model;
    QMap<QString, Tokens> by_project;
    std::optional<Limits> limits;
    bool ties_out = false;
    std::optional<qint64> requests_24h;
    std::optional<qint64> requests_7d;
    std::optional<QString> period;
    std::optional<qint64> period_requests;
    std::optional<QList<Reading>> history;

    // The whole bytes of a reply or a cache file; nothing when any part fails.
    static std::optional<UsageReport> decode(const QByteArray& bytes);

    bool operator==(const UsageReport&) const = default;
};
