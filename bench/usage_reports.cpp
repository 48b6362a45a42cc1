// The Usage window's reports decoded on the main thread: a year of usage (365
// days, 200 projects, 20 models and a saved limit reading every 15 minutes, about
// 35,000 history entries) and a year of activity (365 days × 10 models). The
// window's 60 s refresh decodes the usage report twice, so each report should
// decode in under 30 ms. The fixtures are made here, before timing starts.
#include "usage/ActivityReport.h"
#include "usage/UsageReport.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// Day zero for the daily totals, the limit history and the activity days alike; with 365 days the
// last one is 2026-12-11.
const QDate first(2025, 12, 12);
constexpr int dayCount = 365;

// Figures follow from the seed alone, so every run decodes the same bytes. Seed 999 gives input
// 12987, output 6993, cache_write 30969 and cache_read 130869. Each group is seeded separately, so
// the total is not the sum of the days.
QJsonObject tokens(qint64 seed)
{
    return {{"input", seed * 13 % 100000},
            {"output", seed * 7 % 400000},
            {"cache_write", seed * 31 % 2000000},
            {"cache_read", seed * 131 % 90000000}};
}

// Ending the name in i keeps names distinct, which matters because they become object keys: 0
// gives claude-opus-4-0 and 7 gives claude-sonnet-5-7.
QString model(int i)
{
    return QStringLiteral("claude-%1-%2-%3").arg(i % 3 == 0 ? "opus" : i % 3 == 1 ? "sonnet" : "haiku").arg(4 + i / 6).arg(i);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and later calls cost no encoding.
const QByteArray& usageYear()
{
    static const QByteArray bytes = [] {
        QJsonObject byDay, byProject, byModel;
        for (int d = 0; d < dayCount; ++d) byDay.insert(first.addDays(d).toString(Qt::ISODate), tokens(d + 1));
        // Inserting an existing key would replace its value, so p in the name is what keeps all
        // 200 entries; the branch number repeats every seven projects.
        for (int p = 0; p < 200; ++p)
            byProject.insert(QStringLiteral("-home-jo-repos-project-%1--claude-worktrees-branch-%2").arg(p).arg(p % 7), tokens(p + 3));
        for (int m = 0; m < 20; ++m) byModel.insert(model(m), tokens(m + 5));
        QJsonArray history;
        // Midnight in UTC, so the readings don't depend on the machine's time zone.
        const qint64 start = QDateTime(first, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // Steps of 900 seconds over 365 days give 365 × 96 = 35,040 entries, the number UsageYear
        // checks for. The divisions are whole-number, so the three percentages step up every
        // reading, every day and every half day, each going from 99 back to 0. The added 0.25
        // gives the decoder times that aren't whole seconds.
        for (qint64 at = 0; at < qint64(dayCount) * 86400; at += 15 * 60)
            history.append(QJsonObject{{"at", double(start + at) + 0.25},
                                       {"Current session", double(at / 900 % 100)},
                                       {"Current week (all models)", double(at / 86400 % 100)},
                                       {"Current week (Opus)", double(at / 43200 % 100)}});
        QJsonArray notes;
        notes.append(QStringLiteral("Last 24h \u00b7 1,234 requests \u00b7 4.1M tokens"));
        notes.append(QStringLiteral("Last 7d \u00b7 8,765 requests \u00b7 31M tokens"));
        // Only the first limit window has a resetsAt; the second has just its text, so the decoder
        // meets both shapes.
        const QJsonObject report{
            {"days", dayCount}, {"from", first.toString(Qt::ISODate)}, {"total", tokens(999)},
            {"by_day", byDay}, {"by_source", QJsonObject{{"vesk", tokens(1)}, {"cli", tokens(2)}, {"desktop", tokens(3)}}},
            {"by_model", byModel}, {"by_project", byProject},
            {"limits", QJsonObject{{"at", double(start) + 1.5},
                                   {"windows", QJsonArray{QJsonObject{{"name", "Current session"}, {"pct", 42}, {"resets", "3pm"},
                                                                      {"resetsAt", double(start + 3600)}},
                                                          QJsonObject{{"name", "Current week (all models)"}, {"pct", 17},
                                                                      {"resets", "Dec 15"}}}},
                                   {"notes", notes}}},
            {"ties_out", true}, {"requests_24h", 1234}, {"requests_7d", 8765}, {"period", "7"}, {"period_requests", 8765},
            {"history", history}};
        return QJsonDocument(report).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// Made once and kept, like usageYear().
const QByteArray& activityYear()
{
    static const QByteArray bytes = [] {
        QJsonObject models, days;
        for (int m = 0; m < 10; ++m)
            models.insert(model(m), QJsonObject{{"input", m * 1000}, {"output", m * 5000}, {"claude", m * 90000}});
        // Every day lists all ten models, 3,650 token counts in all, under the same names as the
        // models object. Day 2 with model 3 holds 2003; day 0 has no messages.
        for (int d = 0; d < dayCount; ++d) {
            QJsonObject perModel;
            for (int m = 0; m < 10; ++m) perModel.insert(model(m), qint64(d) * 1000 + m);
            days.insert(first.addDays(d).toString(Qt::ISODate), QJsonObject{{"messages", d * 3}, {"tokens", perModel}});
        }
        const QJsonObject report{{"period", "all"}, {"saved_until", "2026-01-01"}, {"sessions", 4200}, {"messages", 180000},
                                 {"active_days", 300}, {"checks", 500}, {"check_messages", 1000}, {"peak_hour", 14},
                                 {"tokens_once", 123456789}, {"tokens_claude", 987654321}, {"saved_tokens", 1000},
                                 {"favorite", model(1)}, {"models", models}, {"days", days}, {"ties_out", true}};
        return QJsonDocument(report).toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// The size check guards against a fast time from a decode that dropped entries. A missing report
// is tested first, so history is never reached through an empty result. The report goes out of
// scope inside the loop, so releasing it is timed too.
void UsageYear(benchmark::State& state)
{
    const QByteArray& bytes = usageYear();
    for (auto _ : state) {
        const auto report = UsageReport::decode(bytes);
        if (!report || report->history->size() != 35040) state.SkipWithError("the report did not decode whole");
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}

// Checks for one decoded entry per day, 365 in all, so a partial decode fails instead of being
// reported as a time.
void ActivityYear(benchmark::State& state)
{
    const QByteArray& bytes = activityYear();
    for (auto _ : state) {
        const auto report = ActivityReport::decode(bytes);
        if (!report || report->days.size() != dayCount) state.SkipWithError("the report did not decode whole");
        benchmark::DoNotOptimize(report);
    }
    // The fixture doesn't change, so iterations times its size is exactly what was decoded.
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
}

BENCHMARK(UsageYear)->Unit(benchmark::kMillisecond);
BENCHMARK(ActivityYear)->Unit(benchmark::kMillisecond);

}  // namespace

// Initialize takes the benchmark flags out of argv first, so a mistyped argument ends the program
// with 1 before either fixture is built.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    usageYear();  // made before timing starts
    activityYear();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
