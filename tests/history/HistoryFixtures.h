/*
 * Builds sessions and turns as the engine's JSON and passes sessions through the real decoder, so
 * tests feed the model the same shape a child process would print. The text helpers turn that JSON
 * into a script's standard output. Once a model has started its reads, settle has to run before a
 * test looks at what the engine answered. The remaining helpers cut lists down to ids or prompts,
 * in list order, so expected values stay short.
 */
#pragma once
// Sessions and turns as the engine prints them, for the history tests.
#include "base/Json.h"
#include "history/HistoryModel.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace HistoryFixtures {

// An empty title becomes "Title " plus the id, so sessionJson("s1") is titled "Title s1". An empty
// end leaves the key out, which makes a session without a date.
inline QJsonObject sessionJson(const QString& id, const QString& title = {}, const QString& end = {},
                               const QString& project = QStringLiteral("/home/u/code/app"))
{
    QJsonObject o{{"id", id}, {"path", "/t/" + id + ".jsonl"}, {"project", project},
                  {"title", title.isEmpty() ? "Title " + id : title}, {"first", "first prompt of " + id},
                  {"prompts", 1}, {"images", 0}, {"requests", 1},
                  {"tokens", QJsonObject{{"in", 1}, {"out", 1}, {"cache_write", 0}, {"cache_read", 0}}}};
    if (!end.isEmpty()) o.insert("end", end);
    return o;
}

inline HistorySession session(const QString& id, const QString& title = {}, const QString& end = {},
                              const QString& project = QStringLiteral("/home/u/code/app"))
{
    return *HistorySession::decode(Json::compact(sessionJson(id, title, end, project)));
}

inline QJsonObject turnJson(const QString& prompt, const QString& answer = QStringLiteral("ok"), const QString& at = {})
{
    QJsonObject o{{"prompt", prompt}, {"answer", answer}, {"images", QJsonArray{}}, {"tools", 0}, {"out", 1}, {"in", 1}};
    if (!at.isEmpty()) o.insert("at", at);
    return o;
}

inline QString text(const QJsonArray& array) { return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)); }
inline QString text(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// Lets every engine read the model started come back.
inline void settle(const HistoryModel& model)
{
    // Waiting this way keeps the event loop turning, so the reads can finish. After 60 seconds the
    // expectation fails, but the test goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.runsPending() == 0; }, 60000));
}

inline QStringList ids(const QList<HistorySession>& list)
{
    QStringList out;
    for (const HistorySession& s : list) out << s.id;
    return out;
}

inline QStringList prompts(const QList<HistoryTurn>& list)
{
    QStringList out;
    for (const HistoryTurn& t : list) out << t.prompt;
    return out;
}

}  // namespace HistoryFixtures
