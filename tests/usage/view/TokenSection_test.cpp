// The token section follows the picker: the detail for today and 7 days, a
// note for the longer periods; the detail follows the report's own period.
#include "UsagePage.h"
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
#include <QLabel>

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
    EXPECT_EQ(d->byDay()->xAxis()->categories().first(), "12-05");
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
