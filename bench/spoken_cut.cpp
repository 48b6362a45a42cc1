// Cutting a streamed answer into speakable pieces: N kB of short lines (10 kB,
// 100 kB, 1 MB) arriving as one delta and as deltas of 100 characters, cut by
// the live session's splitter alone ("cut") and through the session's own
// reading of the engine's event lines ("session", the main thread's whole path
// from standard output to the owner). Each figure is the main thread's CPU time
// per kB, printed beside its floor, a plain scan of the same text (one pass over
// its characters as the user sees them; for "session" also the JSON lines parsed
// once), and the ratio between them, the figure to compare across machines.
#include "voice/LiveSession.h"
#include "voice/SpokenText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <time.h>
#include <utility>

namespace {

constexpr qsizetype deltaChars = 100;
constexpr qsizetype readBytes = 64 * 1024;  // what one read of the pipe hands over at most

double threadSeconds()
{
    timespec t;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Short lines as an agent writes them: sentences, a first phrase, decimals,
// abbreviations, an ellipsis, accents and emoji.
QString answer(qsizetype bytes)
{
    static const char* const lines[] = {
        "Okay so basically, the valve on line %1 is open.",
        "Step %1: check the pressure, then note it.",
        "It reads 3.5 bar at %1 degrees; that's fine 👍",
        "Dr. Smith said the café on floor %1 opens at nine.",
        "Wait... what? Line %1 again!",
        "- item %1, with a note: done",
    };
    QString out;
    qsizetype size = 0;  // in UTF-8, as the engine writes it
    for (int i = 0; size < bytes; ++i) {
        const QString line = QString::fromUtf8(lines[i % std::size(lines)]).arg(i) + QLatin1Char('\n');
        out += line;
        size += line.toUtf8().size();
    }
    return out;
}

QStringList deltas(const QString& text, bool one)
{
    if (one) return {text};
    QStringList out;
    for (qsizetype at = 0; at < text.size(); at += deltaChars) out << text.mid(at, deltaChars);
    return out;
}

// The floor: every character the user sees visited once.
qsizetype plainScan(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype marks = 0, at = 0;
    while (finder.toNextBoundary() != -1) {
        if (text.at(at) == QLatin1Char('\n') || text.at(at) == QLatin1Char('.')) ++marks;
        at = finder.position();
    }
    return marks;
}

// The engine's output for one turn: the start, the deltas, the end, as event lines.
QByteArray eventLines(const QStringList& pieces)
{
    QByteArray out = R"({"type":"vesk","turn":"T1"})" "\n";
    for (const QString& piece : pieces) {
        const QJsonObject event{{"type", "stream_event"},
                                {"event", QJsonObject{{"type", "content_block_delta"}, {"delta", QJsonObject{{"text", piece}}}}}};
        out += QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    }
    out += R"({"type":"vesk","done":"T1"})" "\n";
    return out;
}

struct Counting : LiveSessionDelegate {
    qsizetype pieces = 0;
    void spoke(const QString&, const QString&) override { ++pieces; }
    void finished(const QString&, const std::optional<QString>&, bool) override {}
};

void report(benchmark::State& state, double seconds, double floorSeconds, qsizetype bytes, qsizetype pieces)
{
    const double kb = double(bytes) / 1024 * double(state.iterations());
    state.counters["kB"] = double(bytes) / 1024;
    state.counters["pieces"] = double(pieces);
    state.counters["us_per_kB"] = seconds * 1e6 / kb;
    state.counters["floor_us_per_kB"] = floorSeconds * 1e6 / kb;
    state.counters["x_floor"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
}

void Cut(benchmark::State& state)
{
    const QString text = answer(state.range(0));
    const QStringList pieces = deltas(text, state.range(1) == 1);
    double seconds = 0, floorSeconds = 0;
    qsizetype handed = 0;
    for (auto _ : state) {
        SpokenText spoken;
        spoken.turn = QStringLiteral("T1");
        spoken.firstPhrase = true;
        handed = 0;
        const auto take = [&](const QString&, const QString&) { ++handed; };
        const double t0 = threadSeconds();
        for (const QString& piece : pieces) {
            spoken.append(piece);
            spoken.flush(false, take);
        }
        spoken.flush(true, take);
        const double t1 = threadSeconds();
        benchmark::DoNotOptimize(plainScan(text));
        floorSeconds += threadSeconds() - t1;
        seconds += t1 - t0;
        state.SetIterationTime(t1 - t0);
    }
    report(state, seconds, floorSeconds, text.toUtf8().size(), handed);
}

void Session(benchmark::State& state)
{
    const QString text = answer(state.range(0));
    const QByteArray lines = eventLines(deltas(text, state.range(1) == 1));
    // Standard output comes in reads of the pipe, decoded as they come.
    QStringList reads;
    for (qsizetype at = 0; at < lines.size(); at += readBytes) reads << QString::fromUtf8(lines.mid(at, readBytes));
    double seconds = 0, floorSeconds = 0;
    qsizetype handed = 0;
    for (auto _ : state) {
        Counting owner;
        LiveSession::Setup setup;
        setup.kind = QStringLiteral("bench");
        setup.home = QStringLiteral("chat");
        const std::shared_ptr<LiveSession> session = LiveSession::start(setup, &owner);
        session->setFirstPhrase(true);
        const double t0 = threadSeconds();
        for (const QString& read : reads) session->received(read);
        const double t1 = threadSeconds();
        qsizetype parsed = 0;
        for (const QByteArray& line : lines.split('\n')) parsed += QJsonDocument::fromJson(line).isObject();
        benchmark::DoNotOptimize(parsed + plainScan(text));
        floorSeconds += threadSeconds() - t1;
        seconds += t1 - t0;
        handed = owner.pieces;
        state.SetIterationTime(t1 - t0);
    }
    report(state, seconds, floorSeconds, text.toUtf8().size(), handed);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The session's start logs that it has no engine: that log is not this bench's.
    qputenv("VESK_LOG", "/dev/null");
    // Nor does it start one: the engine's place holds none.
    QTemporaryDir noEngine;
    qputenv("VESK_ROOT", noEngine.path().toUtf8());
    // VESK_BENCH_ROUNDS caps the rounds of each figure (1 for a quick look).
    const int cap = qEnvironmentVariableIntValue("VESK_BENCH_ROUNDS");
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
    } kinds[] = {{"Cut", Cut}, {"Session", Session}};
    for (const auto& kind : kinds)
        for (const int one : {1, 0})
            for (const auto& [bytes, rounds] : {std::pair{10 << 10, 20}, {100 << 10, 5}, {1 << 20, 2}})
                benchmark::RegisterBenchmark(kind.name, kind.run)
                    ->Args({bytes, one})
                    ->ArgNames({"bytes", "one_delta"})
                    ->Iterations(cap > 0 ? std::min(cap, rounds) : rounds)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
