#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The engine's activity statistics ("stats all|30|7"): sessions, transcript
// lines, tokens, active days, and tokens per model and per day. Only ever
// decoded, whole or not at all; members bear their JSON keys' names.
struct ActivityReport {
    struct Model {
        qint64 input = 0;
        qint64 output = 0;
        qint64 claude = 0;  // as Claude's stats card counts them

        bool operator==(const Model&) const = default;
    };
    struct Day {
        qint64 messages = 0;
        QMap<QString, qint64> tokens;  // by model identifier

        bool operator==(const Day&) const = default;
    };

    QString period;
    std::optional<QString> saved_until;
    qint64 sessions = 0;
    qint64 messages = 0;
    qint64 active_days = 0;
    std::optional<qint64> checks;
    std::optional<qint64> check_messages;
    std::optional<qint64> peak_hour;
    qint64 tokens_once = 0;
    qint64 tokens_claude = 0;
    qint64 saved_tokens = 0;
    std::optional<QString> favorite;
    QMap<QString, Model> models;
    QMap<QString, Day> days;  // by local date, "yyyy-MM-dd"
    bool ties_out = false;

    static std::optional<ActivityReport> decode(const QByteArray& bytes);

    bool operator==(const ActivityReport&) const = default;
};
