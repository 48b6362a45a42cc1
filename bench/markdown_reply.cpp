// Showing a long reply: result.md of 1 MB and of 100 MB read through the run and
// shown in a MarkdownView inside a scrolling window, until its first paint.
// The time reported is the main thread's own CPU time for all of it (target:
// under 200 ms each); the worker's time is not in it. Also reported: the longest
// the main loop went without turning, the wall time until the reply showed, and
// the process's peak memory.
#include "agents/Run.h"
#include "app/MarkdownCut.h"
#include "ui/MarkdownView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 5;

double threadSeconds()
{
    timespec t;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// An ordinary report: headings, paragraphs with inline marks and links, lists,
// a table and a code block, repeated to the size asked for.
QByteArray report(qint64 bytes)
{
    QByteArray section;
    for (int i = 0; i < 6; ++i) {
        section += "## Finding " + QByteArray::number(i) + "\n\n";
        section += "The **parser** reads each line once; `Markdown::blocks` keeps the state of fences and tables. "
                   "See [the notes](https://example.org/notes) and the *second* pass, which résumé-style "
                   "summaries depend on. ~~Old text~~ stays readable. 👍\n\n";
        section += "- first point about the run\n- second point, with `code`\n- third point, **bold**\n\n";
        section += "| File | Lines | State |\n|---|---:|---|\n| a.cpp | 120 | done |\n| b.cpp | 88 | open |\n\n";
        section += "```\nint main() { return run(argc, argv); }\n```\n\n";
    }
    QByteArray out;
    out.reserve(bytes + section.size());
    while (out.size() < bytes) out += section;
    out.truncate(bytes);
    return out;
}

// Run folders holding one result.md each: hard links to one file, so every round
// reads its run afresh (the run's reader keeps results by path) without the disk
// holding the file more than once.
struct Runs {
    QTemporaryDir dir;
    QList<Run> runs;

    explicit Runs(qint64 bytes)
    {
        if (!dir.isValid()) qFatal("no temporary folder");
        const QString first = dir.path() + QStringLiteral("/result.md");
        QFile f(first);
        if (!f.open(QIODevice::WriteOnly) || f.write(report(bytes)) != bytes) qFatal("cannot write the reply");
        f.close();
        for (int i = 0; i < kRounds + 1; ++i) {
            Run run;
            run.id = QStringLiteral("20260105-090000-%1").arg(i);
            run.setDir(dir.path() + QLatin1Char('/') + run.id);
            run.status = QStringLiteral("done");
            QDir().mkpath(run.dir());
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(run.file(QStringLiteral("result.md"))).constData()) != 0)
                qFatal("cannot link the reply");
            runs << run;
        }
    }
};

void ShowReply(benchmark::State& state)
{
    const qint64 bytes = state.range(0);
    Runs runs(bytes);
    int round = 0;
    double stallWorst = 0, wallSum = 0;
    for (auto _ : state) {
        const Run& run = runs.runs.at(round++ % runs.runs.size());
        QScrollArea window;
        window.setWidgetResizable(true);
        window.resize(760, 900);
        auto* view = new MarkdownView;
        window.setWidget(view);
        window.show();
        QCoreApplication::processEvents();

        // The main loop's longest time without turning: the gaps of a 5 ms timer (one
        // that fires at every turn would spin the main thread while the worker works).
        QElapsedTimer wall, gap;
        double longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });

        const double cpu0 = threadSeconds();
        wall.start();
        gap.start();
        ticker.start();
        const std::optional<QString> text = run.result();
        if (!text) {
            state.SkipWithError("the reply did not read");
            break;
        }
        view->setSourceFile(run.file(QStringLiteral("result.md")));
        view->setText(*text);
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
        if (!view->isReady()) {
            QEventLoop loop;
            QObject::connect(view, &MarkdownView::shown, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Lay the window out and paint what is in view, as the screen would.
        QCoreApplication::processEvents();
        const QPixmap shot = window.viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        ticker.stop();
        const double cpu = threadSeconds() - cpu0;
        state.SetIterationTime(cpu);
        wallSum += wall.nsecsElapsed() / 1e9;
        stallWorst = std::max(stallWorst, longest);
        if (!view->isCut() && bytes > Markdown::kShownLimit) state.SkipWithError("a long reply was not cut");
    }
    rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["reply_MB"] = double(bytes) / (1024 * 1024);
    state.counters["longest_stall_ms"] = stallWorst;
    state.counters["wall_to_shown_ms"] = benchmark::Counter(wallSum * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(ShowReply)->Arg(1 << 20)->Arg(100 << 20)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
