// The program as it starts: the time from process start to its event loop
// running, and its resident memory after 5 s idle, on an empty data folder and
// on a folder of 100 missions with 300 runs each. Each start is the real program
// in a home of its own (its own settings, log and single-instance socket).
#include "MissionFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// A home whose data folder is empty or holds the 100 × 300-run set (built once).
struct Home {
    QTemporaryDir dir;
    explicit Home(bool missions)
    {
        if (!dir.isValid()) qFatal("no temporary folder");
        QDir().mkpath(dir.path() + "/.vesk");
        QDir().mkpath(dir.path() + "/engine");
        if (missions) {
            build(dir.path() + "/.vesk");
            QThread::msleep(2500);  // the folders' stamps settle, as they have when a user starts the program
        }
    }
    QProcessEnvironment environment(const char* timing, const char* flavor) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = dir.path() + "/run";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", runtime);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA"}) env.remove(name);
        env.insert("VESK_LOG", dir.path() + "/vesk.log");
        env.insert("VESK_ROOT", dir.path() + "/engine");
        env.insert("VESK_FLAVOR", flavor);
        env.insert("VESK_TIME_STARTUP", timing);
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
};

Home& home(bool missions)
{
    if (missions) {
        static Home full(true);
        return full;
    }
    static Home empty(false);
    return empty;
}

// The moment the program printed as its event loop came up; 0 when it printed none.
qint64 startupDone(QProcess& p)
{
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype at = out.indexOf("startup-done ");
    return at < 0 ? 0 : out.mid(at + 13).trimmed().split('\n').first().toLongLong();
}

void StartToEventLoop(benchmark::State& state, bool missions, const char* flavor)
{
    Home& h = home(missions);
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(h.environment("1", flavor));
        const qint64 before = monotonicNs();
        p.start(VESK_APP_PATH, {});
        p.waitForFinished(30000);
        const qint64 done = startupDone(p);
        if (done <= before) {
            state.SkipWithError("the program printed no start-up time");
            break;
        }
        state.SetIterationTime(double(done - before) / 1e9);
    }
}

qint64 residentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

void IdleMemory(benchmark::State& state, bool missions)
{
    Home& h = home(missions);
    qint64 kb = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(h.environment("stay", "tromble"));
        p.start(VESK_APP_PATH, {});
        p.waitForStarted();
        while (p.state() == QProcess::Running && !p.canReadLine()) p.waitForReadyRead(1000);
        if (p.state() != QProcess::Running) {
            state.SkipWithError("the program ended");
            break;
        }
        QThread::sleep(5);  // idle: the start-up schedule has run, the store has settled
        kb = residentKb(p.processId());
        p.kill();
        p.waitForFinished();
    }
    state.counters["rss_MB"] = double(kb) / 1024;
}

}  // namespace

BENCHMARK_CAPTURE(StartToEventLoop, empty, false, "tromble")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(StartToEventLoop, empty_ostrilla, false, "ostrilla")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(StartToEventLoop, missions_100x300, true, "tromble")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(IdleMemory, empty, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleMemory, missions_100x300, true)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
