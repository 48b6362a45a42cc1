// The token section follows the picker: the detail for today and 7 days, a
// note for the longer periods; the detail follows the report's own period.
#include "UsagePage.h"
#include "app/InterfaceLocale.h"
#include "usage/UsageFormat.h"
#include "usage/view/HistoryChart.h"
#include "usage/view/BarRow.h"
#include "usage/view/IconLabel.h"
#include "usage/view/TokenChart.h"
#include "usage/view/TokenDetailView.h"
#include "usage/view/TokenSection.h"
#include "ui/Segments.h"
#include "usage/view/UsageView.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <cstdio>

namespace {
const QDateTime kNowTokenSection(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);
}

TEST(TokenSectionView, DetailOrNoteByThePickedPeriod)
{
    FakeClock clock(kNowTokenSection);
    UsagePage::cache(UsageScene::usage(kNowTokenSection));
    UsageModel model;
    UsageView view(model);
    UsagePage::load(model);
    Render::grab(&view, {620, 680});
    TokenSection* s = view.tokens();
    EXPECT_EQ(s->picker()->current(), "7");
    TokenDetailView* d = s->detail();
    ASSERT_TRUE(d->isVisible());
    EXPECT_FALSE(s->notCounted()->isVisible());
    EXPECT_EQ(d->title()->text(), "Tokens, 7 days");
    EXPECT_EQ(d->source()->text(), "From transcripts");
    EXPECT_EQ(d->verdict()->text(), "Adds up");
    EXPECT_EQ(d->total()->text(), "8.8M");
    EXPECT_EQ(d->kindCell(0, 0)->text(), "Cache reads");
    EXPECT_EQ(d->kindCell(0, 2)->text(), "96%");
    EXPECT_EQ(d->byDay()->xAxis()->categories().first(), "Dec 5");
    EXPECT_EQ(d->byDay()->xAxis()->categories().size(), 7);
    EXPECT_EQ(d->byDay()->yAxis()->categoriesLabels().first(), "0");
    ASSERT_EQ(d->rows(1).size(), 9);  // 8 projects and "2 more"
    EXPECT_EQ(d->rows(1).last()->name(), "2 more");
    EXPECT_EQ(d->rows(2).size(), 2);  // the model with 0 tokens is left out
    EXPECT_GE(d->rows(0).last()->barWidth(), 2.0);

    // "30": the note at once, though the report on show is still of "7".
    s->picker()->button("30")->click();
    EXPECT_EQ(Defaults::shared().text("usagePeriod"), "30");
    EXPECT_FALSE(d->isVisible());
    ASSERT_TRUE(s->notCounted()->isVisible());
    EXPECT_EQ(s->notCounted()->symbol(), "info.circle");
    EXPECT_TRUE(s->notCounted()->text().startsWith("Not counted: Tokens are shown for today and 7 days only"));
    UsagePage::load(model);

    // "today" before its report: the detail of the report at hand, by its own period.
    s->picker()->button("today")->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->title()->text(), "Tokens, 7 days");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 60000));
}

// The window's charts in the user's region, read in a copy of this program started
// in it (the region is fixed at start): both charts word their days as every date of
// the program is, in the region's order, the history's marks stand on whole days,
// and grouped figures follow the region while the short ones keep their full stop.
TEST(TokenSectionView, BothChartsWordTheirDaysInTheRegionsOrder)
{
    if (qEnvironmentVariableIsSet("VESK_REGION_CHILD")) {
        InterfaceLocale::install();  // as a start does
        FakeClock clock(kNowTokenSection);
        UsagePage::cache(UsageScene::usage(kNowTokenSection));
        UsageModel model;
        UsageView view(model);
        UsagePage::load(model);
        Render::grab(&view, {620, 680});
        const HistoryChart* history = view.tokens()->history();
        QStringList ticks;
        for (const QString& label : history->xAxis()->categoriesLabels())
            ticks << label + "@" + QString::number(history->xAxis()->endValue(label), 'f', 0);
        const QJsonObject out{{"days", QJsonArray::fromStringList(view.tokens()->detail()->byDay()->xAxis()->categories())},
                              {"ticks", QJsonArray::fromStringList(ticks)},
                              {"total", view.tokens()->detail()->total()->text()},
                              {"grouped", UsageFormat::grouped(8790)}};
        std::printf("REGION %s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
        return;
    }
    const struct {
        const char* region;
        const char* firstDay;
        const char* total;
        const char* grouped;
    } regions[] = {
        {"en_US", "Dec 5", "8.8M", "8,790"},
        {"en_GB", "5 Dec", "8.8M", "8,790"},
        {"de_DE", "5 Dec", "8.8M", "8.790"},
    };
    for (const auto& r : regions) {
        SCOPED_TRACE(r.region);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_REGION_CHILD", "1");
        // ctest runs this program in shards: the child runs its one case whatever shard this is.
        for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"}) env.remove(name);
        env.insert("VESK_TEST_REGION", QString(r.region) + ".UTF-8");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TokenSectionView.BothChartsWordTheirDaysInTheRegionsOrder"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << said.toStdString() << child.readAllStandardError().toStdString();
        const qsizetype at = said.indexOf("REGION ");
        ASSERT_GE(at, 0) << said.toStdString();
        const QJsonObject got = QJsonDocument::fromJson(said.mid(at + 7).section('\n', 0, 0).toUtf8()).object();
        const QJsonArray days = got["days"].toArray();
        ASSERT_EQ(days.size(), 7);
        EXPECT_EQ(days.first().toString(), r.firstDay);
        // The history's marks: each day of the week, on its midnight, worded as the bars are.
        const QJsonArray ticks = got["ticks"].toArray();
        ASSERT_GE(ticks.size(), 6) << QJsonDocument(ticks).toJson().toStdString();
        for (const QJsonValue& tick : ticks) {
            const QString label = tick.toString().section('@', 0, 0);
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(tick.toString().section('@', 1).toLongLong());
            EXPECT_EQ(at.time(), QTime(0, 0)) << tick.toString().toStdString();
            const QString day = QString::number(at.date().day());
            EXPECT_EQ(label, QString(r.firstDay) == "Dec 5" ? "Dec " + day : day + " Dec") << tick.toString().toStdString();
        }
        EXPECT_EQ(got["total"].toString(), r.total);
        EXPECT_EQ(got["grouped"].toString(), r.grouped);
    }
}
