// Reading every agent's runs, as the store's refresh does every 1.5 s: once with
// nothing cached (a new store) and once with the finished runs cached.
#include "MissionFolder.h"
#include "agents/AgentStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

const QStringList& runsFolders()
{
    // Built at the first call and kept, so later passes do not time the making of 100 paths.
    static const QStringList folders = [] {
        QStringList out;
        for (int m = 0; m < missionCount; ++m)
            out << dataSet().data + QString::asprintf("/agents/mission-bench-%03d/runs", m);
        return out;
    }();
    return folders;
}

qint64 readAll(AgentStore& store)
{
    qint64 count = 0;
    for (const QString& folder : runsFolders()) {
        const QList<Run> runs = store.runIndex().load(folder);
        count += runs.size();
        // The loaded runs are not otherwise used beyond their number; this keeps the compiler from
        // treating their data as unneeded.
        benchmark::DoNotOptimize(runs.constData());
    }
    return count;
}

void ReadAllRunsCold(benchmark::State& state)
{
    DataSet& set = dataSet();
    qint64 runs = 0;
    for (auto _ : state) {
        // A new store in each iteration starts with nothing cached; making and destroying it
        // counts in the time.
        AgentStore store(set.data, set.root);
        runs = readAll(store);
    }
    state.counters["runs"] = double(runs);
    // Items are runs, so the report shows runs per second: 10 iterations over 30,000 runs make
    // 300,000 items.
    state.SetItemsProcessed(state.iterations() * runs);
}

void ReadAllRunsWarm(benchmark::State& state)
{
    DataSet& set = dataSet();
    AgentStore store(set.data, set.root);
    qint64 runs = readAll(store);  // fills the cache
    // The same store serves all iterations, unlike in the cold case, and the filling pass above is
    // not timed.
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
    // Takes the library's own flags out of argv, so the check below sees only what is left and
    // ends with 1 on an unknown one.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    dataSet();  // built before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
