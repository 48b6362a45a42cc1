#pragma once
// The benchmarks' data folder: 100 missions of 300 runs each, written as the
// engine leaves them. Shared by agent_store.cpp and startup.cpp.
#include "base/Json.h"
#include "base/Time.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

constexpr int missionCount = 100;
constexpr int runsPerMission = 300;

inline void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// Written plainly, as in agent_runs.cpp: atomic writes would add an fsync per file.
inline void build(const QString& data)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
    const QByteArray meta = Json::write(QJsonObject{
        {"total_cost_usd", 0.0421}, {"duration_ms", 48211},
        {"usage", QJsonObject{{"input_tokens", 1200}, {"cache_read_input_tokens", 40000}, {"output_tokens", 900}}}});
    for (int m = 0; m < missionCount; ++m) {
        const QString name = QString::asprintf("mission-bench-%03d", m);
        const QString agent = data + QStringLiteral("/agents/") + name;
        const QString runs = agent + QStringLiteral("/runs");
        QDir().mkpath(runs);
        put(agent + QStringLiteral("/persona.md"), "# Bench\n\n> A mission for the benchmark.\n");
        put(agent + QStringLiteral("/mission.json"),
            Json::write(QJsonObject{{"title", name}, {"brief", "Reads the news."},
                                    {"sources", QJsonObject{{"reddit", QJsonArray{"qt"}}, {"web", QJsonArray{}}}}}));
        for (int r = 0; r < runsPerMission; ++r) {
            const QString id = Time::runStamp(start.addSecs(qint64(r) * 3600)) + QString::asprintf("-%04x", r);
            const QString run = runs + QLatin1Char('/') + id + QLatin1Char('/');
            QDir().mkpath(run);
            const bool report = r % 3 == 0;
            const bool going = m % 10 == 0 && r == runsPerMission - 1;
            put(run + QStringLiteral("input.md"), report ? "Pull the news.\n" : "What happened today?\n");
            put(run + QStringLiteral("kind"), report ? "pull\n" : "chat\n");
            put(run + QStringLiteral("status"), going ? "working\n" : "done\n");
            put(run + QStringLiteral("session_id"), QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '\n');
            if (!report && r % 2 == 1) put(run + QStringLiteral("resume"), "previous-session\n");
            if (r < runsPerMission - 5) put(run + QStringLiteral("seen"), "");
            put(run + QStringLiteral("result.md"), "## Today\n\nNothing much happened.\n");
            put(run + QStringLiteral("meta.json"), meta);
        }
    }
    put(data + QStringLiteral("/complete"), "");
}

}  // namespace
