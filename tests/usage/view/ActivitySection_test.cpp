// The Activity section on screen: the progress line until a report of the
// chosen period is at hand, then its figures; rows that pin a model.
#include "UsageScene.h"
#include "usage/ActivityModel.h"
#include "usage/view/ActivitySection.h"
#include "usage/view/ActivityTile.h"
#include "usage/view/Heatmap.h"
#include "usage/view/IconLabel.h"
#include "usage/view/LegendItem.h"
#include "usage/view/ModelRow.h"
#include "usage/view/ModelsBlock.h"
#include "ui/Segments.h"
#include "usage/view/UsageStyle.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QAbstractButton>
#include <QBarSet>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One fixed moment serves both the fake clock and the dates in the scripted reports, so the
// results don't depend on the day the tests run.
const QDateTime kMorning(QDate(2026, 12, 10), QTime(10, 0), Qt::LocalTime);

// An ASSERT in this helper leaves the helper alone, not the test that called it; the caller's next
// checks still run after a timeout.
void waitFor(const EngineRoot& engine, const std::function<bool()>& done)
{
    // qWaitFor keeps the event loop turning while it polls, so the engine's answer can reach the
    // model; the limit is 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor(done, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    // Delivers events still queued after the engine has ended, so the view is up to date when the
    // caller looks at it.
    QCoreApplication::processEvents();
}

}  // namespace

TEST(ActivitySectionView, LoadsOnScreenAndFollowsThePeriod)
{
    // Declared ahead of the model and the section, the clock and the engine are destroyed after
    // them and stay valid for their whole life.
    FakeClock clock(kMorning);
    EngineRoot engine;
    // The same figures under another period, so the second report can be told from the first by
    // its period.
    QJsonObject seven = UsageScene::activity(kMorning.date());
    seven["period"] = "7";
    // The array holds one answer for each call in turn: the first load gets the report for "all",
    // the load after the picker's click the one for "7".
    engine.script("stats", QJsonArray{QJsonObject{{"stdout", UsageFixtures::text(UsageScene::activity(kMorning.date()))}},
                                      QJsonObject{{"stdout", UsageFixtures::text(seven)}}});
    ActivityModel model;
    ActivitySection section(model);
    EXPECT_TRUE(engine.calls().isEmpty());  // nothing until it is on screen
    // Putting the section on screen is what starts the load; making the model and the section
    // asked the engine nothing.
    Render::grab(&section, {580, 900});
    EXPECT_TRUE(section.progress()->isVisible());
    waitFor(engine, [&] { return model.report().has_value(); });
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"stats", "all"}}));
    EXPECT_FALSE(section.progress()->isVisible());
    EXPECT_TRUE(section.content()->isVisible());
    EXPECT_EQ(section.picker()->current(), "all");
    EXPECT_EQ(section.tiles()[0]->value(), "12,345");
    EXPECT_EQ(section.tiles()[5]->value(), "Opus 5.5");
    EXPECT_TRUE(section.checksNote()->isVisible());
    EXPECT_TRUE(section.checksText()->text().contains("<b>12,348</b>"));
    EXPECT_TRUE(section.tokenText()->text().startsWith("Claude's card shows <b>11.8M</b> tokens here."));
    EXPECT_GT(section.heatmap()->grid().columns, 1);
    EXPECT_EQ(section.savedLine()->text(), "Up to 2026-09-01: Claude Code's own saved stats (its counting, 400k tokens).");
    EXPECT_EQ(section.verdict()->text(), "Adds up");

    // Another period: the progress line at once, the figures when their report comes.
    section.picker()->button("7")->click();
    // The click reaches the model at once, before the event loop runs again, so the checks here
    // see the section between two reports.
    EXPECT_EQ(model.period(), "7");
    EXPECT_TRUE(section.progress()->isVisible());
    EXPECT_FALSE(section.content()->isVisible());
    // Waits for the period and not just for a report, because a report of "all" has already
    // arrived.
    waitFor(engine, [&] { return model.report() && model.report()->period == "7"; });
    EXPECT_TRUE(section.content()->isVisible());
    EXPECT_TRUE(section.savedLine()->text().isEmpty());  // only for "all"
}

TEST(ActivitySectionView, RowsPinAndUnpinAModel)
{
    FakeClock clock(kMorning);
    EngineRoot engine;
    engine.script("stats", QJsonObject{{"stdout", UsageFixtures::text(UsageScene::activity(kMorning.date(), false))}});
    ActivityModel model;
    ActivitySection section(model);
    Render::grab(&section, {580, 900});
    waitFor(engine, [&] { return model.report().has_value(); });
    ModelsBlock* block = section.models();
    EXPECT_EQ(section.verdict()->text(), "Doesn't add up: a bug");
    EXPECT_EQ(section.verdict()->colour(), UsageStyle::red(section.verdict()));
    EXPECT_EQ(block->title()->text(), "By day and model");
    EXPECT_FALSE(block->allModels()->isVisible());
    // ASSERT guards the indexing of the two bar sets below.
    ASSERT_EQ(block->series()->count(), 2);
    EXPECT_EQ(block->series()->barSets()[0]->label(), "Current models");
    EXPECT_EQ(block->series()->barSets()[1]->color(), UsageStyle::teal(block));
    EXPECT_EQ(block->legend()[1]->colour(), UsageStyle::teal(block));
    // This list serves up to the first tap. After that the rows are asked of the block again, so
    // the checks don't rely on the same widgets being kept.
    const QList<ModelRow*> rows = block->rows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[3]->cell(0), "Opus 4.1 \u00B7 previous");
    // With nothing pinned the first row is the selected one; pinning moves the selection to the
    // tapped row.
    EXPECT_TRUE(rows[0]->row().selected);

    // A tap on a row pins it.
    QTest::mouseClick(rows[3], Qt::LeftButton);
    EXPECT_EQ(model.pinned(), "claude-opus-4-1");
    EXPECT_EQ(block->title()->text(), "Opus 4.1 usage");
    EXPECT_TRUE(block->allModels()->isVisible());
    EXPECT_EQ(block->series()->barSets()[0]->label(), "Opus 4.1");
    EXPECT_EQ(block->series()->barSets()[1]->label(), "Everything else");
    // QColor keeps its channels as integers, so 0.35 does not come back exactly and needs a
    // tolerance.
    EXPECT_NEAR(block->series()->barSets()[1]->color().alphaF(), 0.35, 1e-3);
    EXPECT_EQ(block->legend()[1]->colour(), UsageStyle::gray(block));
    EXPECT_FALSE(block->rows()[0]->row().selected);
    EXPECT_TRUE(block->rows()[3]->row().selected);
    Render::save(Render::grab(&section, {580, 900}), "activity-pinned");

    // The saved-stats row does nothing; a second tap unpins; so does "All models".
    QTest::mouseClick(block->rows()[4], Qt::LeftButton);
    EXPECT_EQ(model.pinned(), "claude-opus-4-1");
    QTest::mouseClick(block->rows()[3], Qt::LeftButton);
    EXPECT_FALSE(model.pinned());
    EXPECT_EQ(block->title()->text(), "By day and model");
    // Pins again first, because the "All models" button is hidden while nothing is pinned.
    QTest::mouseClick(block->rows()[1], Qt::LeftButton);
    EXPECT_TRUE(model.pinned());
    block->allModels()->click();
    EXPECT_FALSE(model.pinned());
    EXPECT_EQ(block->series()->barSets()[0]->label(), "Current models");
}
