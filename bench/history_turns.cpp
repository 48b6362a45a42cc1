// Picking a long session in the history window: the engine's "session" answer
// for 2,000 turns (about 8 MB) decoded and applied to the model on the main
// thread (target: under 100 ms), and a find over those turns.
#include "history/HistoryModel.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int turnCount = 2000;

// Plain varied prose, so the JSON has the escapes and line breaks real answers have.
QString prose(int seed, int length)
{
    static const char* words[] = {"build", "the", "session", "answer", "\"quoted\"", "file", "line\n", "test", "model",
                                  "résumé", "path/to/file.cpp", "and", "then", "tool", "👍", "fix", "run", "cache"};
    QString out;
    out.reserve(length + 16);
    unsigned x = unsigned(seed) * 2654435761u + 1;
    while (out.size() < length) {
        x = x * 1103515245u + 12345u;
        out += QString::fromUtf8(words[(x >> 16) % (sizeof words / sizeof *words)]);
        out += QLatin1Char(' ');
    }
    return out;
}

const QByteArray& answer()
{
    static const QByteArray bytes = [] {
        QJsonArray turns;
        const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < turnCount; ++i) {
            QJsonObject t{{"at", start.addSecs(i * 90).toString(Qt::ISODateWithMs)},
                          {"prompt", prose(i, 300)},
                          {"answer", prose(i + 7, 3700)},
                          {"images", i % 25 == 0 ? QJsonArray{"/tmp/shot-" + QString::number(i) + ".png"} : QJsonArray{}},
                          {"tools", i % 9},
                          {"out", 800 + i},
                          {"in", 20000 + i},
                          {"uuid", QString::asprintf("00000000-0000-4000-8000-%012d", i)}};
            if (i % 40 == 0) t.insert("also", QJsonArray{prose(i + 3, 80)});
            turns.append(t);
        }
        return QJsonDocument(turns).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

struct Model {
    QTemporaryDir dir;
    Defaults defaults{dir.path() + QStringLiteral("/settings.json")};
    HistoryModel model{&defaults, dir.path()};
};

void DecodeAndApplyTurns(benchmark::State& state)
{
    const QByteArray& out = answer();
    Model m;
    for (auto _ : state) {
        m.model.setTurns({});
        m.model.applyTurns(out);
        benchmark::DoNotOptimize(m.model.turns().size());
    }
    if (m.model.turns().size() != turnCount) state.SkipWithError("the answer did not decode");
    state.counters["MB"] = double(out.size()) / 1e6;
    state.counters["turns"] = double(m.model.turns().size());
}

void FindInTurns(benchmark::State& state)
{
    Model m;
    m.model.applyTurns(answer());
    // Case folded: the upper-case text is found in lower-case answers.
    m.model.setFind(QStringLiteral("RÉSUMÉ PATH"));
    qsizetype found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = m.model.lists().matches().size());
    state.counters["matches"] = double(found);
}

BENCHMARK(DecodeAndApplyTurns)->Unit(benchmark::kMillisecond);
BENCHMARK(FindInTurns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    answer();  // built before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
