// The store's refresh over 100 missions of 300 runs each (the data set of
// agent_runs.cpp): the first refresh of a new store, the idle refresh every
// 1.5 s when nothing changed (its time, and the calls into the system it makes,
// counted by strace), a refresh after one run finished, and the resident memory
// of a process that holds the store.
//
// VESK_BENCH_DATA=<folder> keeps the data set there between runs (it is built
// when the folder holds none); otherwise it is built in a temporary folder.
#include "MissionFolder.h"
#include "agents/AgentStore.h"
#include "base/Json.h"
#include "base/Time.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {


void settle(AgentStore& store) { settleAll(store); }

qint64 runCount(const AgentStore& store)
{
    qint64 n = 0;
    for (const QList<Run>& runs : store.runs()) n += runs.size();
    return n;
}

void FirstRefresh(benchmark::State& state)
{
    DataSet& set = dataSet();
    qint64 published = 0;
    for (auto _ : state) {
        auto store = std::make_unique<AgentStore>(set.data, set.root);
        state.PauseTiming();
        published = runCount(*store);
        store.reset();
        state.ResumeTiming();
    }
    state.counters["runs_published"] = double(published);
}

// From creation until every run has arrived and is published.
void FirstRefreshUntilComplete(benchmark::State& state)
{
    DataSet& set = dataSet();
    qint64 published = 0;
    for (auto _ : state) {
        AgentStore store(set.data, set.root);
        settle(store);
        published = runCount(store);
    }
    state.counters["runs_published"] = double(published);
}

void report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}

void IdleRefresh(benchmark::State& state)
{
    DataSet& set = dataSet();
    AgentStore store(set.data, set.root);
    settle(store);
    store.refresh();
    int emitted = 0;
    for (auto signal : {&AgentStore::runsChanged, &AgentStore::agentsChanged, &AgentStore::modeChanged,
                        &AgentStore::allMissionsChanged, &AgentStore::archivedChanged, &AgentStore::tilelessChanged})
        QObject::connect(&store, signal, [&] { ++emitted; });
    std::vector<double> ms;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        store.refresh();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
    state.counters["signals"] = emitted;
    state.counters["runs"] = double(runCount(store));
}

void RefreshAfterOneRunFinished(benchmark::State& state)
{
    DataSet& set = dataSet();
    // Runs going now, spread over the missions, each to finish in one iteration.
    constexpr int going = 40;
    QStringList runs;
    const QString stamp = Time::runStamp(QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::LocalTime));
    for (int i = 0; i < going; ++i) {
        const QString dir = set.data + QString::asprintf("/agents/mission-bench-%03d/runs/", (i * 7) % missionCount)
                          + stamp + QString::asprintf("-live%02d", i);
        QDir().mkpath(dir);
        put(dir + QStringLiteral("/input.md"), "What happened today?\n");
        put(dir + QStringLiteral("/kind"), "chat\n");
        put(dir + QStringLiteral("/status"), "working\n");
        runs << dir;
    }
    QThread::msleep(2500);
    {
        AgentStore store(set.data, set.root);
        settle(store);
        store.refresh();
        int ended = 0;
        QObject::connect(&store, &AgentStore::runsEnded, [&](const QList<AgentStore::EndedRun>& e) { ended += int(e.size()); });
        std::vector<double> ms;
        QElapsedTimer clock;
        int next = 0;
        for (auto _ : state) {
            state.PauseTiming();
            if (next == going) {
                state.SkipWithError("out of running runs");
                break;
            }
            put(runs.at(next++) + QStringLiteral("/status"), "done\n");
            state.ResumeTiming();
            clock.start();
            store.refresh();
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        report(state, ms);
        state.counters["ended"] = ended;
    }
    for (const QString& dir : runs) QDir(dir).removeRecursively();
}

// Resident memory of a process of its own holding the store with every run,
// and of one holding nothing, so the store's share can be told apart.
QJsonObject holdInChild(bool withStore)
{
    DataSet& set = dataSet();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {withStore ? QStringLiteral("--hold-store") : QStringLiteral("--hold-nothing"), set.data, set.root});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) qFatal("the holding process failed");
    return Json::parseObject(child.readAllStandardOutput()).value_or(QJsonObject());
}

void ResidentMemory(benchmark::State& state)
{
    QJsonObject store;
    QJsonObject empty;
    for (auto _ : state) {
        store = holdInChild(true);
        empty = holdInChild(false);
    }
    state.counters["rss_MB"] = store.value("rss_kb").toDouble() / 1024;
    state.counters["peak_MB"] = store.value("hwm_kb").toDouble() / 1024;
    state.counters["without_store_MB"] = empty.value("rss_kb").toDouble() / 1024;
    state.counters["store_MB"] = (store.value("rss_kb").toDouble() - empty.value("rss_kb").toDouble()) / 1024;
    state.counters["heap_MB"] = store.value("heap_kb").toDouble() / 1024;
    state.counters["heap_free_MB"] = store.value("free_kb").toDouble() / 1024;
    state.counters["store_heap_MB"] = (store.value("heap_kb").toDouble() - empty.value("heap_kb").toDouble()) / 1024;
    state.counters["runs"] = store.value("runs").toDouble();
}

qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

int hold(bool withStore, const QString& data, const QString& root)
{
    std::unique_ptr<AgentStore> store;
    if (withStore) {
        store = std::make_unique<AgentStore>(data, root);
        settle(*store);
        store->refresh();
    }
    const struct mallinfo2 heap = mallinfo2();
    const QJsonObject out{{"rss_kb", double(statusKb("VmRSS:"))}, {"hwm_kb", double(statusKb("VmHWM:"))},
                          {"heap_kb", double(heap.uordblks + heap.hblkhd) / 1024},
                          {"free_kb", double(heap.fordblks) / 1024},
                          {"runs", double(store ? runCount(*store) : 0)}};
    QFile stdOut;
    stdOut.open(stdout, QIODevice::WriteOnly);
    stdOut.write(Json::compact(out));
    return 0;
}

// The system calls of one idle refresh: a process of its own makes the store,
// lets it settle and refreshes n times, under `strace -f -c`; the count with
// no refresh is taken off. "file" counts calls on paths and descriptors
// (strace's %file and %desc classes); "all" counts every call.
qint64 straceCalls(int refreshes, const char* classes)
{
    DataSet& set = dataSet();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("strace.txt"));
    QStringList args{"-f", "-c", "-o", out};
    if (classes) args << "-e" << QString::fromLatin1(classes);
    args << QCoreApplication::applicationFilePath() << "--refresh-times" << QString::number(refreshes) << set.data << set.root;
    QProcess strace;
    strace.start(QStandardPaths::findExecutable(QStringLiteral("strace")), args);
    if (!strace.waitForFinished(600000) || strace.exitCode() != 0) return -1;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 5 && words.last() == "total") return words.at(3).toLongLong();
    }
    return -1;
}

void IdleRefreshCalls(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        state.SkipWithError("no strace");
        return;
    }
    constexpr int refreshes = 1000;
    double file = 0;
    double all = 0;
    for (auto _ : state) {
        const qint64 file0 = straceCalls(0, "%file,%desc"), fileN = straceCalls(refreshes, "%file,%desc");
        const qint64 all0 = straceCalls(0, nullptr), allN = straceCalls(refreshes, nullptr);
        if (file0 < 0 || fileN < 0 || all0 < 0 || allN < 0) {
            state.SkipWithError("strace failed");
            return;
        }
        file = double(fileN - file0) / refreshes;
        all = double(allN - all0) / refreshes;
    }
    state.counters["file_calls_per_refresh"] = file;
    state.counters["all_calls_per_refresh"] = all;
}

int refreshTimes(int n, const QString& data, const QString& root)
{
    AgentStore store(data, root);
    settle(store);
    store.refresh();
    for (int i = 0; i < n; ++i) store.refresh();
    return 0;
}

BENCHMARK(ResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRefresh)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(FirstRefreshUntilComplete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IdleRefresh)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(IdleRefreshCalls)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefreshAfterOneRunFinished)->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--refresh-times") == 0)
        return refreshTimes(atoi(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 4 && (qstrcmp(argv[1], "--hold-store") == 0 || qstrcmp(argv[1], "--hold-nothing") == 0))
        return hold(qstrcmp(argv[1], "--hold-store") == 0, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    dataSet();  // built before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
