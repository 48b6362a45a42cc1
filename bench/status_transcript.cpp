// The live status reader on a large session transcript: its first read, which takes
// the whole file on a worker, and the one-second tick after the session appended
// one line, which runs on the main thread.
#include "base/Files.h"
#include "history/StatusReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A floor, not an exact size: the constructor checks it only before starting a turn, so the
// finished file runs past 104,857,600 bytes by up to one whole turn.
constexpr qint64 targetBytes = 100LL * 1024 * 1024;

// Compact JSON holds no raw line breaks, since those inside strings are escaped, so the added
// newline is the only one and each record stays on one line.
QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The closing Z is plain text in the format and nothing is converted, so the time passed in must
// already be UTC.
QString stamp(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")); }

// The id is what a later tool_result names in its tool_use_id, so each call needs one of its own.
QJsonObject toolUse(const QString& id, const QString& name, const QJsonObject& input)
{
    return {{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}};
}

// Turns as a Claude Code session writes them: a prompt, tool calls with large
// results (file contents twice, as the transcript keeps them), a todo list now and then.
struct Transcript {
    // Owns the folder on disk and removes it with the transcript inside when the Transcript is
    // destroyed.
    QTemporaryDir dir;
    QString path;
    // The session's clock, kept in UTC for stamp() and moved on only by next().
    QDateTime at = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    // Counts the tool calls of both the constructor and appendOne(), so an appended call never
    // reuses an id already in the file.
    int calls = 0;

    Transcript()
    {
        // qFatal ends the program, so no benchmark goes on to measure a file that isn't there.
        if (!dir.isValid()) qFatal("no temporary folder");
        path = dir.path() + QStringLiteral("/session.jsonl");
        // 120 copies of a 61-character line make 7,320 characters, the bulk of every tool result
        // below.
        const QString fileText = QString(QStringLiteral("    const value = compute(input, options); // a line of code\n")).repeated(120);
        const QString session = QStringLiteral("5b0c7e1a-2f4d-4c55-9a1e-0d3b8f6a7c21");
        QByteArray bytes;
        bytes.reserve(targetBytes + 65536);
        for (int turn = 0; bytes.size() < targetBytes; ++turn) {
            bytes += line({{"type", "user"}, {"sessionId", session}, {"timestamp", next()},
                           {"message", QJsonObject{{"role", "user"}, {"content", QStringLiteral("Fix the parser, turn %1").arg(turn)}}}});
            // Steps 0 and 3 become Bash calls and the other four Read calls; all carry both a
            // file_path and a command, whichever tool is named.
            for (int step = 0; step < 6; ++step) {
                const QString id = QStringLiteral("toolu_%1").arg(++calls);
                const QString file = QStringLiteral("/home/me/src/project/module%1/file%2.ts").arg(turn % 40).arg(step);
                bytes += line({{"type", "assistant"}, {"sessionId", session}, {"timestamp", next()},
                               {"message", QJsonObject{{"role", "assistant"}, {"content", QJsonArray{
                                   QJsonObject{{"type", "text"}, {"text", "Let me look at the file first."}},
                                   toolUse(id, step % 3 == 0 ? "Bash" : "Read",
                                           {{"file_path", file}, {"command", "npm test -- --runInBand " + file}})}}}}});
                // Answers the call just written through the same id. The file text goes in twice,
                // under toolUseResult and in the message, so a step adds roughly 15 KB and a turn
                // about 90 KB.
                bytes += line({{"type", "user"}, {"sessionId", session}, {"timestamp", next()},
                               {"toolUseResult", QJsonObject{{"file", QJsonObject{{"filePath", file}, {"content", fileText}}}}},
                               {"message", QJsonObject{{"role", "user"}, {"content", QJsonArray{
                                   QJsonObject{{"type", "tool_result"}, {"tool_use_id", id}, {"content", fileText}}}}}}});
            }
            // Turns 0, 5, 10 and so on add a list with one item in each of the three states. Its
            // id is built from the turn, apart from the toolu_ counter.
            if (turn % 5 == 0)
                bytes += line({{"type", "assistant"}, {"timestamp", next()},
                               {"message", QJsonObject{{"content", QJsonArray{toolUse(QStringLiteral("todo_%1").arg(turn), "TodoWrite",
                                   {{"todos", QJsonArray{QJsonObject{{"content", "Read the parser"}, {"status", "completed"}},
                                                         QJsonObject{{"content", "Fix the bug"}, {"status", "in_progress"}},
                                                         QJsonObject{{"content", "Run the tests"}, {"status", "pending"}}}}})}}}}});
        }
        if (!Files::writeAtomic(path, bytes)) qFatal("cannot write %s", qPrintable(path));
    }

    // Moves the clock before stamping, so the first record reads 09:00:01.700 and each later one
    // is 1.7 seconds after the one before.
    QString next()
    {
        at = at.addMSecs(1700);
        return stamp(at);
    }

    // One more line, appended as the session does.
    void appendOne()
    {
        const QString id = QStringLiteral("toolu_%1").arg(++calls);
        const QByteArray bytes = line({{"type", "assistant"}, {"timestamp", next()},
                                       {"message", QJsonObject{{"content", QJsonArray{toolUse(id, "Grep", {{"pattern", "parseValue"}})}}}}});
        // The file is closed when f goes out of scope, which flushes its buffer, so the line is on
        // disk by the time the caller turns the timer back on.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size()) qFatal("cannot append");
    }
};

// One transcript serves every benchmark and is built on the first call. Lines added by
// TickAfterOneLine stay in it, so whatever runs afterwards reads a slightly longer file.
Transcript& transcript()
{
    static Transcript t;
    return t;
}

// A new reader per iteration keeps one pass from profiting from what the last one read; making and
// destroying it is timed as well.
void FirstRead(benchmark::State& state)
{
    Transcript& t = transcript();
    for (auto _ : state) {
        StatusReader reader(t.path);
        benchmark::DoNotOptimize(reader.update());
        benchmark::DoNotOptimize(reader.taskRows());
    }
    state.SetBytesProcessed(state.iterations() * QFile(t.path).size());
    state.counters["MB"] = double(QFile(t.path).size()) / (1024 * 1024);
}

// The update() before the loop takes in the existing file, leaving one new line for each timed
// call. The append runs with the timer paused, and an update() that returns false fails the
// benchmark rather than timing a tick that did nothing.
void TickAfterOneLine(benchmark::State& state)
{
    Transcript& t = transcript();
    StatusReader reader(t.path);
    reader.update();
    for (auto _ : state) {
        state.PauseTiming();
        t.appendOne();
        state.ResumeTiming();
        if (!reader.update()) state.SkipWithError("the appended line was not taken");
    }
}

// Nothing is appended during the loop, so this is the cost of an update() on an unchanged file.
void IdleTick(benchmark::State& state)
{
    Transcript& t = transcript();
    StatusReader reader(t.path);
    reader.update();
    for (auto _ : state) benchmark::DoNotOptimize(reader.update());
}

// The fixed counts bound the work: three reads of the whole file here, and 200 appended lines for
// the tick below. IdleTick leaves the count to the library.
BENCHMARK(FirstRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TickAfterOneLine)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    transcript();  // written before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
