// The agent timing check against the stand-in engine: in the real program as a child
// process, and in this one with short pauses where the six trials of each mode are timed.
#include "agents/AgentTiming.h"
#include "base/Files.h"
#include "base/Proc.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QString tempFolder()
{
    return TestHome::path() + "/tmp";
}

ProcResult timeAgentsInTheProgram()
{
    QDir().mkpath(tempFolder());
    ProcOptions options;
    options.env.insert("TMPDIR", tempFolder());
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.timeoutMs = 115000;
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, {"--time-agents"}, options));
}

// The check in this process, its pauses shortened; answers the lines it printed.
QStringList timeAgentsHere()
{
    QDir().mkpath(tempFolder());
    ScopedEnv tmp("TMPDIR", QFile::encodeName(tempFolder()));
    QStringList lines;
    AgentTiming::run({.settleMs = 0, .reReadMs = 50, .lookMs = 10}, [&lines](const QString& line) { lines << line; });
    return lines;
}

}  // namespace

TEST(AgentTiming, LinesPadTheModeToSixColumns)
{
    struct Case { const char* mode; double seconds; const char* line; } trials[] = {
        {"warm", 2.1, "warm   2.10s"},
        {"before", 2.1, "before 2.10s"},
        {"cold", 0.004, "cold   0.00s"},
        {"cold", 12.5, "cold   12.50s"},
    };
    for (const Case& c : trials) EXPECT_EQ(AgentTiming::trialLine(c.mode, c.seconds), c.line);
    EXPECT_EQ(AgentTiming::summaryLine("warm", {0.5, 0.25, 2.0, 1.0, 0.75, 1.0}), "warm   average 0.92s, best 0.25s, worst 2.00s");
    EXPECT_EQ(AgentTiming::summaryLine("before", {3.0}), "before average 3.00s, best 3.00s, worst 3.00s");
}

TEST(AgentTiming, WithoutTheSampleItSaysNoInput)
{
    EngineRoot root;
    DataFolder(TestHome::dataFolder()).run("enhance", AgentTiming::sampleRun, "Tidy this.");  // input.md but no input.png
    const ProcResult result = timeAgentsInTheProgram();
    EXPECT_TRUE(result.ok()) << result.err.toStdString();
    EXPECT_EQ(result.out, "no input\n");
    EXPECT_TRUE(root.calls().isEmpty());
}

TEST(AgentTiming, TimesEachModeSixTimesAndSumsUp)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    data.agent("enhance", "Rewrites rough asks.");
    // The text as it is, a final line break included.
    data.run("enhance", AgentTiming::sampleRun).file("input.md", "Tidy this.\n").file("input.png", "\x89PNG sample");

    const QStringList lines = timeAgentsHere();
    ASSERT_EQ(lines.size(), 21) << lines.join('\n').toStdString();

    const QStringList modes{"before", "cold", "warm"};
    const QRegularExpression trial(R"(^(\S+) +(\d+\.\d\d)s$)");
    QMap<QString, QList<double>> times;
    for (int i = 0; i < 18; ++i) {
        const QString mode = modes.at(i / 6);
        EXPECT_EQ(lines.at(i).left(7), mode.leftJustified(6) + ' ') << lines.at(i).toStdString();
        const auto m = trial.match(lines.at(i));
        ASSERT_TRUE(m.hasMatch()) << lines.at(i).toStdString();
        times[mode] << m.captured(2).toDouble();
    }
    const QRegularExpression summary(R"(^(\S+) +average (\d+\.\d\d)s, best (\d+\.\d\d)s, worst (\d+\.\d\d)s$)");
    for (int i = 0; i < 3; ++i) {
        const QString& mode = modes.at(i);
        const auto m = summary.match(lines.at(18 + i));
        ASSERT_TRUE(m.hasMatch()) << lines.at(18 + i).toStdString();
        EXPECT_EQ(lines.at(18 + i).left(7), mode.leftJustified(6) + ' ');
        const QList<double>& t = times[mode];
        double sum = 0;
        for (double s : t) sum += s;
        // Each trial and the average are printed rounded to 0.01: they may part by two half-hundredths.
        EXPECT_LE(std::abs(m.captured(2).toDouble() - sum / 6), 0.0101) << lines.at(18 + i).toStdString();
        EXPECT_DOUBLE_EQ(m.captured(3).toDouble(), *std::min_element(t.begin(), t.end()));
        EXPECT_DOUBLE_EQ(m.captured(4).toDouble(), *std::max_element(t.begin(), t.end()));
    }

    // "before" and "cold" started cold with the picture; "warm" on six warm processes, one request each.
    int cold = 0, warm = 0;
    for (const QStringList& args : root.callArgs()) {
        if (args.value(0) == "run") {
            ++cold;
            EXPECT_EQ(args.mid(0, 4), (QStringList{"run", "enhance", "Tidy this.\n", "--image"}));
        } else if (args.value(0) == "warm") {
            ++warm;
            EXPECT_EQ(args, (QStringList{"warm", "enhance"}));
        }
    }
    EXPECT_EQ(cold, 12);
    EXPECT_EQ(warm, 6);
    EXPECT_EQ(root.lines().size(), 6);
    EXPECT_EQ(QDir(data.runsDir("enhance")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 19);
    // Every picture handed to the engine is gone.
    EXPECT_EQ(QDir(tempFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(TestHome::readLog().count(" enhance: run started in "), 12);
}

TEST(AgentTiming, AnEngineThatCannotStartIsReportedForEachModeAndTheCheckEnds)
{
    EngineRoot root;
    // bin/vesk names an interpreter that is not there: no start succeeds, cold or warm.
    QFile::remove(root.program());
    ASSERT_TRUE(Files::writeAtomic(root.program(), "#!/nonexistent/interpreter\n", 0755));
    DataFolder data(TestHome::dataFolder());
    data.agent("enhance", "Rewrites rough asks.");
    data.run("enhance", AgentTiming::sampleRun).file("input.md", "Tidy this.\n").file("input.png", "\x89PNG sample");

    const ProcResult result = timeAgentsInTheProgram();
    ASSERT_TRUE(result.ok()) << result.err.toStdString() << result.error.toStdString();
    EXPECT_EQ(result.out, "before failed: the engine started no run\n"
                          "cold   failed: the engine started no run\n"
                          "warm   failed: the warm process did not start or ended before it was ready\n");
    EXPECT_TRUE(TestHome::readLog().contains("vesk failed to start"));
}
