// The program as it starts: the time from process start to its event loop
// running, the longest the main loop then stalls while the start-up steps run
// (adoption of every mission included), and its resident memory after 5 s idle,
// on an empty data folder and on a folder of 100 missions with 300 runs each. Each start is the real program
// in a home of its own (its own settings, log and single-instance socket).
#include "MissionFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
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

// Takes the folder back to missions that have no people yet, so every start adopts.
void unadopt(const QString& data)
{
    QDir(data + "/people").removeRecursively();
    QDir agents(data + "/agents");
    for (const QString& name : agents.entryList({"person-*"}, QDir::Dirs)) QDir(agents.filePath(name)).removeRecursively();
    for (const QString& name : agents.entryList({"mission-*"}, QDir::Dirs)) {
        QFile f(agents.filePath(name) + "/mission.json");
        if (!f.open(QIODevice::ReadOnly)) continue;
        QJsonObject mission = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        mission.remove("lead");
        put(f.fileName(), QJsonDocument(mission).toJson());
    }
}

// The longest stall of the main loop in the first 9 s, and the slowest start-up step.
void StartupStalls(benchmark::State& state, bool missions)
{
    Home& h = home(missions);
    double worst = 0, slowestStep = 0;
    QString slowest;
    for (auto _ : state) {
        if (missions) unadopt(h.dir.path() + "/.vesk");
        QProcess p;
        p.setProcessEnvironment(h.environment("stalls", "tromble"));
        p.start(VESK_APP_PATH, {});
        p.waitForFinished(60000);
        double stall = -1;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.first() == "startup-longest-stall" && words.size() == 2) stall = words[1].toDouble();
            if (words.first() == "startup-step" && words.size() >= 3 && words.last().toDouble() > slowestStep) {
                slowestStep = words.last().toDouble();
                slowest = QString::fromUtf8(words.mid(1, words.size() - 2).join(' '));
            }
        }
        if (stall < 0) {
            state.SkipWithError("the program printed no stall figure");
            break;
        }
        state.SetIterationTime(stall / 1000);
        worst = std::max(worst, stall);
    }
    state.counters["longest_stall_ms"] = worst;
    state.counters["slowest_step_ms"] = slowestStep;
    state.SetLabel(("slowest step: " + slowest).toStdString());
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
BENCHMARK_CAPTURE(StartupStalls, empty, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(StartupStalls, missions_100x300, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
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
