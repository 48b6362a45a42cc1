// The ring panels over the current guide's steps.
#include "guide/Guide.h"
#include "guide/view/GuideRings.h"
#include "guide/view/GuideWindows.h"
#include "guide/view/RingView.h"

#include "support/GuideSteps.h"

#include <gtest/gtest.h>

namespace {

GuideStep ringStep(int id, std::optional<QRectF> target, bool done = false) { return guideStep(id, target, done); }

}  // namespace

TEST(GuideRings, PanelsFollowTheStepsAndNeverTakeClicks)
{
    GuideWindows::install();
    const QRectF box(100, 200, 50, 20);
    Guide::state().setSteps({ringStep(3, box), ringStep(4, box), ringStep(5, std::nullopt), ringStep(6, QRectF(10, 10, 30, 30), true)});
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

    Guide::state().setSteps({ringStep(7, box)});
    Guide::showRings();
    EXPECT_EQ(GuideRings::panels().size(), 1);
    Guide::clearRings();
    EXPECT_TRUE(GuideRings::panels().isEmpty());
}

// Small targets side by side: each number keeps clear of the others on screen.
TEST(GuideRings, BadgesOfNeighbouringTargetsNeverMeet)
{
    GuideWindows::install();
    struct Case {
        const char* what;
        QList<QRectF> targets;
        QList<bool> right;  // the corner each badge ends on
    };
    const QList<Case> cases{
        {"two small buttons side by side", {QRectF(100, 200, 24, 20), QRectF(128, 200, 24, 20)}, {false, true}},
        {"one target twice", {QRectF(100, 200, 50, 20), QRectF(100, 200, 50, 20)}, {false, true}},
        {"far apart", {QRectF(100, 200, 24, 20), QRectF(400, 200, 24, 20)}, {false, false}},
        {"one above the other", {QRectF(100, 200, 80, 20), QRectF(100, 226, 80, 20)}, {false, true}},
    };
    for (const Case& c : cases) {
        QList<GuideStep> steps;
        for (qsizetype i = 0; i < c.targets.size(); ++i) steps << ringStep(int(i) + 1, c.targets[i]);
        Guide::state().setSteps(steps);
        Guide::showRings();
        const QList<QWidget*> panels = GuideRings::panels();
        ASSERT_EQ(panels.size(), c.targets.size()) << c.what;
        QList<QRectF> badges;
        for (qsizetype i = 0; i < panels.size(); ++i) {
            const auto* ring = panels[i]->findChild<RingView*>();
            ASSERT_TRUE(ring) << c.what;
            EXPECT_EQ(ring->right(), c.right[i]) << c.what << " " << i;
            badges << ring->badgeRect().translated(panels[i]->geometry().topLeft() + ring->geometry().topLeft());
        }
        for (qsizetype i = 0; i < badges.size(); ++i)
            for (qsizetype j = i + 1; j < badges.size(); ++j)
                EXPECT_FALSE(badges[i].adjusted(-2, -2, 2, 2).intersects(badges[j])) << c.what;
        Guide::clearRings();
    }
}
