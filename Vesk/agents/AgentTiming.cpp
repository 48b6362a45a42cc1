#include "agents/AgentTiming.h"

#include "agents/AgentStore.h"
#include "agents/EngineContract.h"
#include "agents/RunState.h"
#include "agents/WarmAgent.h"
#include "app/Flavor.h"
#include "base/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace AgentTiming {

QString trialLine(const QString& mode, double seconds)
{
    return QString::asprintf("%-6s %.2fs", mode.toUtf8().constData(), seconds);
}

QString summaryLine(const QString& mode, const QList<double>& seconds)
{
    const double average = std::accumulate(seconds.begin(), seconds.end(), 0.0) / double(seconds.size());
    const auto [best, worst] = std::minmax_element(seconds.begin(), seconds.end());
    return QString::asprintf("%-6s average %.2fs, best %.2fs, worst %.2fs", mode.toUtf8().constData(), average, *best, *worst);
}

}  // namespace AgentTiming

namespace {

const QString enhanceAgent = QStringLiteral("enhance");

void printLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Spins until `done` or until `limitMs` have passed; answers `done`'s last word.
bool spinUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.hasExpired(limitMs)) return false;
        spin(10);
    }
    return true;
}

// No wait of the check lasts for ever: a process that never gets ready or a run
// that never ends is reported, and the mode's trials stop there.
constexpr int readyLimitMs = 60000;
constexpr int answerLimitMs = 120000;

// When a trial's answer was seen, on the check's own clock.
struct Got {
    std::optional<qint64> at;
    bool noRun = false;
};

bool storeHasFinished(const QString& runId)
{
    for (const QList<Run>& runs : AgentStore::shared().runs())
        for (const Run& run : runs)
            if (run.id == runId) return run.status != QLatin1String("working");
    return false;
}

// Mode "before" measures how soon the store's periodic re-reading notices a
// finished run. The store does not re-read its folders by itself yet, so the
// check re-reads the enhance agent's runs into it on the store's 1.5 s beat;
// an unchanged table is not published again.
void reReadEnhanceRuns()
{
    AgentStore& store = AgentStore::shared();
    RunTable table = store.runs();
    table.insert(enhanceAgent, store.runIndex().load(store.home() + QLatin1Char('/') + enhanceAgent + QStringLiteral("/runs")));
    store.setRuns(table);
}

void lookInStore(const QString& runId, int everyMs, const std::function<void()>& seen)
{
    if (storeHasFinished(runId)) {
        seen();
        return;
    }
    QTimer::singleShot(everyMs, QCoreApplication::instance(), [runId, everyMs, seen] { lookInStore(runId, everyMs, seen); });
}

}  // namespace

void timeAgents()
{
    AgentTiming::run({}, printLine);
}

void AgentTiming::run(const Pacing& pacing, const std::function<void(const QString&)>& print)
{
    // The store exists before the run loop is first spun.
    AgentStore::shared();
    const QString sample = Flavor::data() + QStringLiteral("/agents/enhance/runs/") + QLatin1String(AgentTiming::sampleRun) + QLatin1Char('/');
    const auto inputBytes = Files::contents(sample + QStringLiteral("input.md"));
    const auto png = Files::contents(sample + QStringLiteral("input.png"));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = inputBytes ? decoder.decode(*inputBytes) : QString();
    if (!inputBytes || decoder.hasError() || !png) {
        print(QStringLiteral("no input"));
        return;
    }

    QTimer reRead;
    QObject::connect(&reRead, &QTimer::timeout, &reReadEnhanceRuns);
    reRead.start(pacing.reReadMs);

    WarmAgent& warm = WarmAgent::enhance();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QStringList modes{QStringLiteral("before"), QStringLiteral("cold"), QStringLiteral("warm")};
    QList<QPair<QString, double>> results;
    const auto failed = [&print](const QString& mode, const QString& why) {
        print(QString::asprintf("%-6s failed: ", mode.toUtf8().constData()) + why);
    };
    for (const QString& mode : modes) {
        for (int trial = 0; trial < 6; ++trial) {
            if (mode == QLatin1String("warm")) {
                warm.prepare(std::nullopt);
                // A process that cannot start, or ends before "ready", ends the wait too.
                spinUntil([&] { return warm.isReady() || !warm.hasProcess(); }, readyLimitMs);
                if (!warm.isReady()) {
                    failed(mode, warm.hasProcess() ? QStringLiteral("the warm process was not ready after %1 s").arg(readyLimitMs / 1000)
                                                   : QStringLiteral("the warm process did not start or ended before it was ready"));
                    break;
                }
                spin(pacing.settleMs);
            }
            const qint64 t0 = clock->elapsed();
            auto got = std::make_shared<Got>();
            const std::function<void()> seen = [got, clock] {
                if (!got->at) got->at = clock->elapsed();
            };
            // A request that started no run is no time.
            const std::function<void()> noRun = [got] { got->noRun = true; };
            if (mode == QLatin1String("before")) {
                const QString shot = QDir::tempPath() + QStringLiteral("/vesk-shot-")
                    + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
                const bool written = Files::writeAtomic(shot, *png, Files::Private);
                AgentStore::shared().launcher().vesk(EngineContract::run(enhanceAgent, text).image(written ? std::optional(shot) : std::nullopt),
                                          [seen, noRun, lookMs = pacing.lookMs](const std::optional<QString>& runId) {
                                              if (!runId) noRun();
                                              else lookInStore(*runId, lookMs, seen);
                                          });
            } else {
                if (mode == QLatin1String("cold")) warm.stop();
                WarmAgent::start(warm, text, *png, std::nullopt, std::nullopt, [seen, noRun](const std::optional<QString>& runId) {
                    if (!runId) noRun();
                    else RunState::watch(enhanceAgent, *runId, [seen](const RunState&) { seen(); });
                });
            }
            spinUntil([&] { return got->at.has_value() || got->noRun; }, answerLimitMs);
            if (!got->at) {
                failed(mode, got->noRun ? QStringLiteral("the engine started no run")
                                        : QStringLiteral("no answer after %1 s").arg(answerLimitMs / 1000));
                break;
            }
            const double seconds = double(*got->at - t0) / 1000.0;
            results.append({mode, seconds});
            print(AgentTiming::trialLine(mode, seconds));
            spin(pacing.settleMs);
        }
    }
    for (const QString& mode : modes) {
        QList<double> times;
        for (const auto& [m, seconds] : results)
            if (m == mode) times << seconds;
        if (times.isEmpty()) continue;
        print(AgentTiming::summaryLine(mode, times));
    }
    warm.stop();
    // The processes end at the end of their input; the program does not leave
    // before they have, unless one takes longer than a few seconds.
    spinUntil([&] { return !warm.anyRunning(); }, 5000);
}
