/*
 * Builds small, consistent usage and activity reports as JSON for tests to feed in. Start from
 * usage(), usageFor() or activity(), vary one key through with() or without(), and turn the result
 * into output with text().
 */
#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Usage and activity reports as the engine prints them.
namespace UsageFixtures {

inline QJsonObject tokens(qint64 input, qint64 output = 0, qint64 write = 0, qint64 read = 0)
{
    return {{"input", input}, {"output", output}, {"cache_write", write}, {"cache_read", read}};
}

// Only the required keys.
inline QJsonObject usage(qint64 days = 7)
{
    // The total and each breakdown hold the same four counts, so they agree with "ties_out". The
    // days argument changes just the "days" number; "by_day" keeps its single entry.
    return {{"days", days},
            {"from", "2026-12-05"},
            {"total", tokens(10, 20, 30, 40)},
            {"by_day", QJsonObject{{"2026-12-05", tokens(10, 20, 30, 40)}}},
            {"by_source", QJsonObject{{"vesk", tokens(10, 20, 30, 40)}}},
            {"by_model", QJsonObject{{"claude-haiku-4-5", tokens(10, 20, 30, 40)}}},
            {"by_project", QJsonObject{{"-home-jo-repos-app", tokens(10, 20, 30, 40)}}},
            {"ties_out", true}};
}

inline QJsonObject usageFor(const QString& period, qint64 days)
{
    QJsonObject r = usage(days);
    r.insert("period", period);
    return r;
}

inline QJsonObject activity(const QString& period = "all", qint64 sessions = 3)
{
    // The figures agree with each other: input 1000 plus output 4000 is the 5000 of "tokens_once"
    // and of the day, and "claude" matches "tokens_claude". Change them together.
    return {{"period", period},
            {"sessions", sessions},
            {"messages", 120},
            {"active_days", 2},
            {"tokens_once", 5000},
            {"tokens_claude", 9000},
            {"saved_tokens", 0},
            {"models", QJsonObject{{"claude-haiku-4-5", QJsonObject{{"input", 1000}, {"output", 4000}, {"claude", 9000}}}}},
            {"days", QJsonObject{{"2026-12-11", QJsonObject{{"messages", 120},
                                                             {"tokens", QJsonObject{{"claude-haiku-4-5", 5000}}}}}}},
            {"ties_out", true}};
}

// Works on its own copy, so the caller's object stays as it was; an existing key is replaced.
inline QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

inline QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

// Compact form puts the whole report on one line.
inline QString text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace UsageFixtures
