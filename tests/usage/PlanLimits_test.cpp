/*
 * Pins down the plan-limits texts, tints and meter fill, and how saved limit readings become a
 * chart. Everything is measured against one fixed local time, kNow, so relative texts and ranges
 * come out the same on each run. Saved readings from reading() and a current report from current()
 * go into LimitHistory::plot, which picks the range and renames old windows; LimitHistory::lines
 * then groups the points by name and thins them to a column count.
 */
#include "app/AppName.h"
#include "usage/LimitHistory.h"
#include "usage/PlanLimits.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

const QString kDot = QString(QChar(0x00B7));
const QDateTime kNow(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);

// Whole seconds since the epoch, as a double because a reading holds its time and its percentages
// in the same list of doubles.
double at(const QDateTime& t) { return double(t.toSecsSinceEpoch()); }

// The time is not a parameter: it goes in as an ordinary pair named "at", so a test can leave it
// out and check that such a reading is skipped.
UsageReport::Reading reading(std::initializer_list<std::pair<QString, double>> values)
{
    return {QList<std::pair<QString, double>>(values)};
}

// The reading is dated five minutes before kNow, yet the plot tests expect its points at kNow
// itself. The windows carry no reset text and no reset time.
UsageReport::Limits current(std::initializer_list<std::pair<const char*, qint64>> windows)
{
    UsageReport::Limits l;
    l.at = at(kNow.addSecs(-300));
    for (const auto& [name, pct] : windows) l.windows.append({QString::fromUtf8(name), pct, "", std::nullopt});
    return l;
}

}  // namespace

TEST(PlanLimits, MeterTintsAndFill)
{
    using PlanLimits::Tint;
    struct Case {
        qint64 pct;
        Tint tint;
        double fraction;
        QString text;
    };
    // The pairs 49/50 and 79/80 sit on both sides of the tint changes. At 130 the fill stops at
    // 1.0 while the text still says 130%.
    const std::vector<Case> cases{
        {0, Tint::accent, 0.0, "0%"},   {49, Tint::accent, 0.49, "49%"}, {50, Tint::orange, 0.5, "50%"},
        {79, Tint::orange, 0.79, "79%"}, {80, Tint::red, 0.8, "80%"},     {130, Tint::red, 1.0, "130%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanLimits::tint(c.pct), c.tint) << c.pct;
        EXPECT_DOUBLE_EQ(PlanLimits::fraction(c.pct), c.fraction) << c.pct;
        EXPECT_EQ(PlanLimits::percentText(c.pct), c.text);
    }
}

TEST(PlanLimits, BadgeCaptionNotesAndButton)
{
    EXPECT_EQ(PlanLimits::verified().label, "Verified");
    EXPECT_EQ(PlanLimits::verified().icon, "checkmark.seal");
    EXPECT_EQ(PlanLimits::verified().help,
              "Claude's own numbers, read from Claude Code's /usage. Nothing here is worked out by " + AppName::shown() + ".");
    // A missing report and a report with no windows both count as nothing to show; one window is
    // enough.
    EXPECT_FALSE(PlanLimits::shown(std::nullopt));
    EXPECT_FALSE(PlanLimits::shown(UsageReport::Limits{}));
    EXPECT_TRUE(PlanLimits::shown(current({{"5-hour limit", 3}})));

    EXPECT_EQ(PlanLimits::caption(at(kNow.addSecs(-300)), kNow),
              "From Claude Code's /usage, 5 minutes ago. The same limits Claude Code and " + AppName::shown() +
                  "'s agents draw from.");
    // Field 1 is the text between the first and second ", ", so this leaves out the opening words
    // and checks the rest. It relies on no further ", " following in the caption.
    EXPECT_EQ(PlanLimits::caption(at(kNow.addDays(-1)), kNow).section(", ", 1, 1), "yesterday. The same limits Claude Code and " + AppName::shown() + "'s agents draw from.");

    using Line = PlanLimits::NoteLine;
    // Two leading spaces mark a line as indented, one does not. The blanks are trimmed from the
    // text either way, the trailing tab included.
    EXPECT_EQ(PlanLimits::noteLines(QStringList{"Opus sessions\t", "  3 requests 24h ", " one space"}),
              (QList<Line>{{"Opus sessions", false}, {"3 requests 24h", true}, {"one space", false}}));
    EXPECT_TRUE(PlanLimits::noteLines(std::nullopt).isEmpty());
    EXPECT_TRUE(PlanLimits::noteLines(QStringList{}).isEmpty());

    EXPECT_EQ(PlanLimits::checkLabel(true), "Checking…");
    EXPECT_EQ(PlanLimits::checkLabel(false), "Check now");
}

TEST(LimitHistory, Ranges)
{
    using LimitHistory::range;
    const QDateTime midnight(kNow.date(), QTime(0, 0));
    const QDateTime early = kNow.addDays(-40);
    EXPECT_EQ(range("today", early, kNow), (LimitHistory::Range{midnight, kNow}));
    // 604800 is 7 × 86,400 seconds, counted back from 10:00 rather than from midnight; "30" works
    // the same way with 2,592,000.
    EXPECT_EQ(range("7", early, kNow).from, kNow.addSecs(-604800));
    EXPECT_EQ(range("30", early, kNow).from, kNow.addSecs(-2592000));
    EXPECT_EQ(range("year", early, kNow).from, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(range("all", early, kNow).from, early);
    // Without a first reading "all" falls back to the start of today, so the range still has a
    // width.
    EXPECT_EQ(range("all", std::nullopt, kNow).from, midnight);
    EXPECT_EQ(range("all", kNow.addSecs(-60), kNow).from, midnight);  // later than the start of today
    EXPECT_EQ(range("7 ", early, kNow).from, early);  // whole words only: read as "all"
    for (const char* p : {"today", "7", "30", "year", "all"}) EXPECT_EQ(range(p, early, kNow).to, kNow);
}

TEST(LimitHistory, Points)
{
    const QString weekFable = "Week " + kDot + " Fable";
    const QString weeklyFable = "Weekly " + kDot + " Fable";
    const QDateTime yesterday = kNow.addDays(-1);
    const QDateTime morning = kNow.addSecs(-3600);
    // Two readings use older names: "Week · Fable" comes out as "Weekly · Fable" and "5-hour
    // session" as "5-hour limit".
    const QList<UsageReport::Reading> history{
        reading({{"at", at(yesterday)}, {weekFable, 10}, {"5-hour session", 20}}),
        reading({{"at", at(kNow.addDays(-3))}}),   // only "at": nothing, and not the first reading
        reading({{weekFable, 99}}),                // no "at": skipped
        reading({{"at", at(morning)}, {weeklyFable, 12}}),
    };
    const auto limits = current({{"Weekly \u00B7 Fable", 14}, {"5-hour session", 3}});

    // "all": from the earliest reading; the current reading at the end, its names as they are.
    const LimitHistory::Plot all = LimitHistory::plot(history, limits, "all", kNow);
    EXPECT_EQ(all.first, yesterday);
    EXPECT_EQ(all.range.from, yesterday);
    EXPECT_EQ(all.points, (QList<LimitHistory::Point>{{yesterday, weeklyFable, 10},
                                                       {yesterday, "5-hour limit", 20},
                                                       {morning, weeklyFable, 12},
                                                       {kNow, weeklyFable, 14},
                                                       {kNow, "5-hour session", 3}}));
    // An old name joins the line of its new one.
    const QList<LimitHistory::Line> lines = LimitHistory::lines(all, 600);
    // Three names remain: the weekly one, "5-hour limit" from the history, and "5-hour session"
    // from the current reading, which is not renamed and so gets its own line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].name, weeklyFable);
    EXPECT_EQ(lines[0].points.size(), 3);
    // Chart x values are milliseconds, while "at" in a reading is in seconds.
    EXPECT_EQ(lines[0].points.last(), QPointF(double(kNow.toMSecsSinceEpoch()), 14));

    // "today" drops yesterday.
    const LimitHistory::Plot today = LimitHistory::plot(history, limits, "today", kNow);
    // The first reading is found before the range is applied, so it stays yesterday although its
    // points are gone. The three points left are this morning's one and the two current ones.
    EXPECT_EQ(today.first, yesterday);
    EXPECT_EQ(today.points.size(), 3);
    EXPECT_EQ(today.points.first().at, morning);

    // No saved readings: the current reading alone, at the right edge.
    const LimitHistory::Plot none = LimitHistory::plot({}, limits, "7", kNow);
    EXPECT_FALSE(none.first);
    // An assertion that stops the test, since the next line indexes the list.
    ASSERT_EQ(none.points.size(), 2);
    EXPECT_EQ(none.points[0].at, kNow);
    EXPECT_EQ(LimitHistory::plot({}, std::nullopt, "7", kNow).points.size(), 0);
}

TEST(LimitHistory, AYearOfReadingsDrawsNoMorePointsThanColumns)
{
    QList<UsageReport::Reading> history;
    const QDateTime start = kNow.addDays(-365);
    // One reading each 900 seconds: the last, i = 34999, falls 31,499,100 seconds after the start,
    // about ten hours before kNow, so the current reading is still the newest.
    for (int i = 0; i < 35000; ++i) history.append(reading({{"at", at(start.addSecs(i * 900))}, {"5-hour limit", double(i % 100)}}));
    const auto limits = current({{"5-hour limit", 42}});
    const LimitHistory::Plot plot = LimitHistory::plot(history, limits, "all", kNow);
    EXPECT_EQ(plot.points.size(), 35001);
    const QList<LimitHistory::Line> lines = LimitHistory::lines(plot, 500);
    ASSERT_EQ(lines.size(), 1);
    // 500 columns allow at most 500 points; the lower bound of 450 catches thinning that throws
    // away too much of the line.
    EXPECT_LE(lines[0].points.size(), 500);
    EXPECT_GE(lines[0].points.size(), 450);
    // Thinning must keep the newest point, or the line would end before the current value.
    EXPECT_EQ(lines[0].points.last(), QPointF(double(kNow.toMSecsSinceEpoch()), 42));
    for (qsizetype i = 1; i < lines[0].points.size(); ++i) EXPECT_LT(lines[0].points[i - 1].x(), lines[0].points[i].x());
}

TEST(LimitHistory, AxisLabelsAndCaption)
{
    // 15:07 shows that the axis drops the minutes ("3 PM") while the caption keeps them ("3:07
    // PM").
    const QDateTime t(QDate(2026, 3, 5), QTime(15, 7));
    EXPECT_EQ(LimitHistory::axisLabel("today", t), "3 PM");
    EXPECT_EQ(LimitHistory::axisLabel("7", t), "Mar 5");
    EXPECT_EQ(LimitHistory::axisLabel("30", t), "Mar 5");
    EXPECT_EQ(LimitHistory::axisLabel("year", t), "Mar");
    EXPECT_EQ(LimitHistory::axisLabel("all", t), "Mar");
    EXPECT_EQ(LimitHistory::caption(std::nullopt),
              AppName::shown() + " saves each /usage reading, every 15 minutes while it runs. The chart fills in from here.");
    EXPECT_EQ(LimitHistory::caption(t), "From /usage, recorded since Mar 5, 3:07 PM, every 15 minutes while " +
                                            AppName::shown() + " runs. Nothing before that is shown.");
}
