// Reading every agent's runs, as the store's refresh does every 1.5 s: once with
// nothing cached (a new store) and once with the finished runs cached.
#include "agents/AgentStore.h"
#include "base/Json.h"
#include "base/Time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

constexpr int missionCount = 100;
constexpr int runsPerMission = 300;

// Fixture files are written plainly: the program's own atomic writes would add
// an fsync per file to a set-up of tens of thousands of files.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

struct DataSet {
    QTemporaryDir dir;
    QStringList runsFolders;

    DataSet()
    {
        if (!dir.isValid()) qFatal("no temporary folder");
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
        const QByteArray meta = Json::write(QJsonObject{
            {"total_cost_usd", 0.0421}, {"duration_ms", 48211},
            {"usage", QJsonObject{{"input_tokens", 1200}, {"cache_read_input_tokens", 40000}, {"output_tokens", 900}}}});
        for (int m = 0; m < missionCount; ++m) {
            const QString name = QString::asprintf("mission-bench-%03d", m);
            const QString agent = dir.path() + QStringLiteral("/agents/") + name;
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
                // Every tenth mission has a run still going.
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
            runsFolders << runs;
        }
    }
};

DataSet& dataSet()
{
    static DataSet set;
    return set;
}

qint64 readAll(AgentStore& store)
{
    qint64 count = 0;
    for (const QString& folder : dataSet().runsFolders) {
        const QList<Run> runs = store.loadRuns(folder);
        count += runs.size();
        benchmark::DoNotOptimize(runs.constData());
    }
    return count;
}

void ReadAllRunsCold(benchmark::State& state)
{
    DataSet& set = dataSet();
    qint64 runs = 0;
    for (auto _ : state) {
        AgentStore store(set.dir.path(), set.dir.path());
        runs = readAll(store);
    }
    state.counters["runs"] = double(runs);
    state.SetItemsProcessed(state.iterations() * runs);
}

void ReadAllRunsWarm(benchmark::State& state)
{
    DataSet& set = dataSet();
    AgentStore store(set.dir.path(), set.dir.path());
    qint64 runs = readAll(store);  // fills the cache
    for (auto _ : state) runs = readAll(store);
    state.counters["runs"] = double(runs);
    state.SetItemsProcessed(state.iterations() * runs);
}

BENCHMARK(ReadAllRunsCold)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(ReadAllRunsWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    dataSet();  // built before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
