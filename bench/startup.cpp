// Time from process start to the end of the settings and edition set-up, for an
// empty data folder: each iteration starts the real program in a fresh home.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {
qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void startup(benchmark::State& state, const char* flavor)
{
    for (auto _ : state) {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("VESK_LOG", home.path() + "/vesk.log");
        env.insert("VESK_FLAVOR", flavor);
        env.insert("VESK_TIME_STARTUP", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        const qint64 before = monotonicNs();
        p.start(VESK_APP_PATH, {});
        p.waitForFinished(30000);
        const QByteArray out = p.readAllStandardOutput();
        const qint64 done = out.mid(out.indexOf("startup-done ") + 13).trimmed().toLongLong();
        if (done <= before) {
            state.SkipWithError("the program printed no start-up time");
            break;
        }
        state.SetIterationTime(double(done - before) / 1e9);
    }
}
}  // namespace

BENCHMARK_CAPTURE(startup, tromble, "tromble")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(startup, ostrilla, "ostrilla")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
