// The page's states: reading, the error in red, the report with "Updating…" above it.
#include "UsagePage.h"
#include "usage/view/IconLabel.h"
#include "usage/view/UsageStyle.h"
#include "usage/view/UsageView.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QLabel>

namespace {
// Takes the page through its states by steering the model and reading which parts of the view are
// visible. The engine's answers are scripted first. Each test then looks twice: right after the
// call, with no turn of the event loop in between, and again once the model has settled and the
// engine is done.
const QDateTime kNowUsageView(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);
}

TEST(UsageView, ReadingThenTheErrorInRed)
{
    EngineRoot engine;
    // The answer isn't JSON, so the read fails, and with nothing in the cache the page has only
    // its error to show.
    engine.script("usage", QJsonObject{{"stdout", "not a report"}});
    UsageModel model;
    UsageView view(model);
    Render::grab(&view, {620, 680});
    model.load();
    // No report yet and a load under way: the progress line, no "Updating…".
    EXPECT_TRUE(view.progress()->isVisible());
    EXPECT_FALSE(view.updating()->isVisible());
    EXPECT_FALSE(view.sections()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    EXPECT_FALSE(view.progress()->isVisible());
    ASSERT_TRUE(view.errorText()->isVisible());
    EXPECT_EQ(view.errorText()->text(), "Couldn't read usage. See the log.");
    EXPECT_EQ(view.errorText()->palette().color(QPalette::WindowText), UsageStyle::red(&view));
}

TEST(UsageView, UpdatingStandsAboveTheSectionsWhileACheckRuns)
{
    FakeClock clock(kNowUsageView);
    EngineRoot engine;
    const QJsonObject report = UsageScene::usage(kNowUsageView);
    // The cached report is what lets the sections stand as soon as the check begins; without one
    // the page would show the progress line.
    UsagePage::cache(report);
    engine.script("usage", QJsonObject{{"stdout", UsageFixtures::text(report)}});
    UsageModel model;
    UsageView view(model);
    Render::grab(&view, {620, 680});
    model.checkLimits();
    EXPECT_TRUE(view.sections()->isVisible());  // the cache, at once
    EXPECT_TRUE(view.updating()->isVisible());
    EXPECT_EQ(view.updating()->text(), "Updating…");
    EXPECT_FALSE(view.progress()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading() && !model.checking(); }, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    EXPECT_FALSE(view.updating()->isVisible());
    EXPECT_TRUE(view.sections()->isVisible());
    EXPECT_FALSE(view.errorText()->isVisible());
}
