// The plan-limit section drawn from a reading: meters, badge, caption, notes, Check now.
#include "UsagePage.h"
#include "usage/view/IconLabel.h"
#include "usage/view/LimitsSection.h"
#include "usage/view/Meter.h"
#include "usage/view/UsageStyle.h"
#include "usage/view/UsageView.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
// Both the fake clock and the scene are set from this moment, which lets the caption's "5 minutes
// ago" be checked as fixed text.
const QDateTime kNowLimitsSection(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);
}

TEST(LimitsSection, DrawsTheReadingInPlace)
{
    FakeClock clock(kNowLimitsSection);
    // The report is put in place before the model exists, yet the view shows progress until load()
    // is called below.
    UsagePage::cache(UsageScene::usage(kNowLimitsSection));
    UsageModel model;
    UsageView view(model);
    Render::grab(&view, {620, 680});
    EXPECT_TRUE(view.progress()->isVisible());  // nothing yet
    UsagePage::load(model);
    LimitsSection* s = view.limits();
    ASSERT_TRUE(s->isVisible());
    EXPECT_TRUE(s->badge()->isVisible());
    EXPECT_EQ(s->badge()->text(), "Verified");
    EXPECT_FALSE(s->emptyText()->isVisible());
    // Stops the test before the meters are indexed if their number is wrong.
    ASSERT_EQ(s->meters().size(), 3);
    EXPECT_EQ(s->meters()[0]->window().name, "5-hour limit");
    EXPECT_EQ(s->meters()[0]->tint(), UsageStyle::accent(s->meters()[0]));
    // This window stands at 67 percent, as the later reading made from it shows, and is drawn in
    // orange.
    EXPECT_EQ(s->meters()[1]->tint(), UsageStyle::orange(s->meters()[1]));
    EXPECT_EQ(s->meters()[2]->tint(), UsageStyle::red(s->meters()[2]));
    EXPECT_TRUE(s->caption()->text().startsWith("From Claude Code's /usage, 5 minutes ago. "));

    // Notes: collapsed at first; a heading in medium weight, sub-lines indented and secondary.
    EXPECT_TRUE(s->notesToggle()->isVisible());
    // The labels exist while the notes are collapsed; the toggle changes their visibility, not
    // their number.
    ASSERT_EQ(s->noteLabels().size(), 4);
    EXPECT_FALSE(s->noteLabels()[0]->isVisible());
    s->notesToggle()->click();
    EXPECT_TRUE(s->noteLabels()[0]->isVisible());
    EXPECT_EQ(s->noteLabels()[0]->text(), "Most of your usage came from:");
    EXPECT_EQ(s->noteLabels()[0]->font().weight(), QFont::Medium);
    EXPECT_EQ(s->noteLabels()[1]->text(), "Claude Code sessions " + UsageScene::kDot + " 71%");
    EXPECT_EQ(s->noteLabels()[1]->contentsMargins().left(), 12);
    EXPECT_EQ(s->noteLabels()[1]->font().weight(), QFont::Normal);
    EXPECT_EQ(s->noteLabels()[1]->palette().color(QPalette::WindowText), UsageStyle::secondary(s));
    EXPECT_EQ(s->noteLabels()[0]->contentsMargins().left(), 0);

    // A new reading with fewer windows and no notes: the same meters, set in place.
    Meter* first = s->meters()[0];
    QJsonObject report = UsageScene::usage(kNowLimitsSection);
    // toObject() gives a copy, so the changed limits have to be written back into the report.
    QJsonObject limits = report["limits"].toObject();
    limits.remove("notes");
    // Keeps the second window alone. It moves to the first place, so the first meter must change
    // from the 5-hour limit to this window's 67 percent.
    limits["windows"] = QJsonArray{limits["windows"].toArray()[1]};
    report["limits"] = limits;
    report["period"] = "today";
    // Stored under "today" before the period is switched, so that the load which setPeriod starts
    // can find it.
    UsagePage::cache(report, "today");
    model.setPeriod("today");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 60000));
    ASSERT_EQ(s->meters().size(), 1);
    EXPECT_EQ(s->meters()[0], first);
    EXPECT_EQ(s->meters()[0]->window().pct, 67);
    EXPECT_FALSE(s->notesToggle()->isVisible());
}

TEST(LimitsSection, NoReading)
{
    FakeClock clock(kNowLimitsSection);
    // The false argument gives a report without a limit reading, so the load succeeds but the
    // section has nothing to draw.
    UsagePage::cache(UsageScene::usage(kNowLimitsSection, false));
    UsageModel model;
    UsageView view(model);
    UsagePage::load(model);
    Render::grab(&view, {620, 680});
    LimitsSection* s = view.limits();
    EXPECT_FALSE(s->badge()->isVisible());
    EXPECT_TRUE(s->emptyText()->isVisible());
    EXPECT_EQ(s->emptyText()->text(), "No limit reading yet. Press Check now.");
    EXPECT_TRUE(s->meters().isEmpty());
    EXPECT_FALSE(s->caption()->isVisible());
    EXPECT_FALSE(s->notesToggle()->isVisible());
    EXPECT_TRUE(s->checkButton()->isVisible());
    // Check now must stay usable without a reading, as the empty text sends the user to it.
    EXPECT_TRUE(s->checkButton()->isEnabled());
    EXPECT_EQ(s->checkButton()->toolTip(), "Runs Claude Code's /usage: no model call, no tokens");
}
