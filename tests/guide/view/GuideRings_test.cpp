// The ring panels over the current guide's steps.
#include "guide/Guide.h"
#include "guide/view/GuideRings.h"
#include "guide/view/GuideWindows.h"
#include "guide/view/RingView.h"

#include "support/GuideSteps.h"

#include <gtest/gtest.h>

namespace {

GuideStep step(int id, std::optional<QRectF> target, bool done = false) { return guideStep(id, target, done); }

}  // namespace

TEST(GuideRings, PanelsFollowTheStepsAndNeverTakeClicks)
{
    GuideWindows::install();
    const QRectF box(100, 200, 50, 20);
    Guide::state().setSteps({step(3, box), step(4, box), step(5, std::nullopt), step(6, QRectF(10, 10, 30, 30), true)});
    Guide::showRings();
    const QList<QWidget*> panels = GuideRings::panels();
    ASSERT_EQ(panels.size(), 2);
    // 4 and 3 points around the target, then the 22-point margin.
    const QRect want = box.adjusted(-26, -25, 26, 25).toAlignedRect();
    for (QWidget* panel : panels) {
        EXPECT_EQ(panel->geometry(), want);
        EXPECT_TRUE(panel->windowFlags() & Qt::WindowTransparentForInput);
        EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(panel->isVisible());
    }
    const auto* first = panels[0]->findChild<RingView*>();
    const auto* second = panels[1]->findChild<RingView*>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->number(), 3);
    EXPECT_FALSE(first->right());
    EXPECT_EQ(second->number(), 4);
    EXPECT_TRUE(second->right());
    EXPECT_EQ(first->geometry(), QRect(QPoint(), want.size()));

    QList<GuideStep> done = Guide::state().steps();
    for (GuideStep& s : done) s.done = true;
    Guide::state().setSteps(done);
    Guide::showRings();
    EXPECT_TRUE(GuideRings::panels().isEmpty());

    Guide::state().setSteps({step(7, box)});
    Guide::showRings();
    EXPECT_EQ(GuideRings::panels().size(), 1);
    Guide::clearRings();
    EXPECT_TRUE(GuideRings::panels().isEmpty());
}
