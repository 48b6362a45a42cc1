#pragma once
// The benchmarks' data folder: 100 missions of 300 runs each, written as the
// engine leaves them. Shared by the benchmarks of the store, team chat and start-up.
#include "base/Json.h"
#include "base/Time.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <memory>

namespace {

constexpr int missionCount = 100;
constexpr int runsPerMission = 300;

inline void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// Written plainly: the program's atomic writes would add an fsync per file.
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

// The folder for one benchmark program: VESK_BENCH_DATA when set (built there
// once), else a new temporary folder.
struct DataSet {
    std::unique_ptr<QTemporaryDir> temporary;
    QString data;
    QString root;  // an engine root without built-in agents

    DataSet()
    {
        data = qEnvironmentVariable("VESK_BENCH_DATA");
        if (data.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            if (!temporary->isValid()) qFatal("no temporary folder");
            data = temporary->path();
        }
        root = data + QStringLiteral("/engine");
        QDir().mkpath(root);
        if (!QFile::exists(data + QStringLiteral("/complete"))) build(data);
        // Stamps younger than two seconds vouch for nothing: let the folders settle,
        // as they have long done when the program starts.
        QThread::msleep(2500);
    }
};

// Until every run of the data set is read and published: the first refresh
// leaves the older runs to a background read, which arrives a slice at a time.
template <typename Store>
void settleAll(Store& store)
{
    auto published = [&store] {
        qint64 n = 0;
        for (const auto& runs : store.runs()) n += runs.size();
        return n;
    };
    QElapsedTimer waited;
    waited.start();
    while (published() < qint64(missionCount) * runsPerMission) {
        if (waited.elapsed() > 300000) qFatal("the store did not publish every run");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

inline DataSet& dataSet()
{
    static DataSet set;
    return set;
}

}  // namespace
