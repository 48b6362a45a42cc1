// Team chat's derivations over the benchmarks' 100 missions of 300 runs each
// (MissionFolder.h): the chat list built with nothing cached and from its
// cache, and the thread of one 300-run mission chat cold and cached. The
// window's cold first open over the same data is timed by idle.cpp, in a
// process of its own on a private X server.
//
// VESK_BENCH_DATA=<folder> keeps the data set there between runs (it is built
// when the folder holds none); otherwise it is built in a temporary folder.
#include "MissionFolder.h"
#include "agents/AgentStore.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/thread/Threads.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {


// Every run read and published.
AgentStore& store()
{
    static AgentStore* made = [] {
        auto* s = new AgentStore(dataSet().data, dataSet().root);
        settleAll(*s);
        s->refresh();
        return s;
    }();
    return *made;
}

void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

template <typename F>
void timed(benchmark::State& state, bool cold, F work)
{
    std::vector<double> ms;
    QElapsedTimer clock;
    work();  // caches warm, files in the page cache
    for (auto _ : state) {
        if (cold) TeamChatCaches::shared().clear();
        clock.start();
        work();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

void SummariesCold(benchmark::State& state)
{
    AgentStore& s = store();
    qsizetype rows = 0;
    timed(state, true, [&] { rows = Summaries::summaries(s).size(); });
    state.counters["rows"] = double(rows);
}

void SummariesCached(benchmark::State& state)
{
    AgentStore& s = store();
    qsizetype rows = 0;
    timed(state, false, [&] { rows = Summaries::summaries(s).size(); });
    state.counters["rows"] = double(rows);
}

void ThreadCold(benchmark::State& state)
{
    AgentStore& s = store();
    const ChatID chat = ChatID::mission(QStringLiteral("mission-bench-001"));
    qsizetype lines = 0;
    timed(state, true, [&] { lines = Threads::thread(chat, s).size(); });
    state.counters["lines"] = double(lines);
    state.counters["runs"] = double(s.runs().value(chat.value).size());
}

void ThreadCached(benchmark::State& state)
{
    AgentStore& s = store();
    const ChatID chat = ChatID::mission(QStringLiteral("mission-bench-001"));
    qsizetype lines = 0;
    timed(state, false, [&] { lines = Threads::thread(chat, s).size(); });
    state.counters["lines"] = double(lines);
}

BENCHMARK(SummariesCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SummariesCached)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(ThreadCold)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(ThreadCached)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // colours come from the application palette
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    store();  // built and read before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
