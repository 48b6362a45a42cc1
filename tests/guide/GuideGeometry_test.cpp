// The rings' frames and the bubble's free corner, in the window system's space.
#include "guide/GuideGeometry.h"

#include "support/GuideSteps.h"

#include <gtest/gtest.h>

namespace {

GuideStep step(int id, std::optional<QRectF> target, bool done = false) { return guideStep(id, target, done); }

}  // namespace

TEST(GuideGeometry, CocoaFlipsAroundThePrimaryScreensTop)
{
    // The flip keeps x and takes top - y - height: 900 - 20 - 30 = 850. Flipping back with the
    // same top restores the input, and a top of 0 gives a negative y.
    EXPECT_EQ(GuideGeometry::cocoa(QRectF(10, 20, 100, 30), 900), QRectF(10, 850, 100, 30));
    EXPECT_EQ(GuideGeometry::fromCocoa(GuideGeometry::cocoa(QRectF(10, 20, 100, 30), 900), 900), QRectF(10, 20, 100, 30));
    EXPECT_EQ(GuideGeometry::cocoa(QRectF(0, 0, 5, 5), 0), QRectF(0, -5, 5, 5));
}

TEST(GuideGeometry, ARingAtTheTopLeftCorner)
{
    const double top = 982;
    // The target flips to y 962 to 982 and the ring spans 937 to 1007: 25 more above and below, 26
    // more on each side. The frame may pass the screen's edges; it isn't clamped.
    EXPECT_EQ(GuideGeometry::ringFrame(QRectF(0, 0, 100, 20), top), QRectF(-26, top - 45, 152, 70));
}

TEST(GuideGeometry, RingsSkipDoneAndTargetlessStepsAndPairBadges)
{
    const QRectF box(100, 200, 50, 20), other(300, 40, 60, 20);
    // Steps 3 and 4 share a box, so the second ring carries the flag. Step 7 shares its box with
    // step 6, but 6 is done and draws no ring, so 7 counts as the first there.
    const QList<GuideStep> steps{step(3, box), step(4, box), step(5, std::nullopt), step(6, other, true), step(7, other)};
    const auto rings = GuideGeometry::rings(steps, 1000);
    ASSERT_EQ(rings.size(), 3);
    EXPECT_EQ(rings[0], (GuideGeometry::Ring{GuideGeometry::ringFrame(box, 1000), 3, false}));
    EXPECT_EQ(rings[1], (GuideGeometry::Ring{GuideGeometry::ringFrame(box, 1000), 4, true}));
    EXPECT_EQ(rings[2], (GuideGeometry::Ring{GuideGeometry::ringFrame(other, 1000), 7, false}));

    QList<GuideStep> allDone = steps;
    for (GuideStep& s : allDone) s.done = true;
    EXPECT_TRUE(GuideGeometry::rings(allDone, 1000).isEmpty());
}

TEST(GuideGeometry, SpotTable)
{
    struct Case {
        QRectF area;
        QList<QRectF> avoid;
        QPointF want;
    };
    const QRectF area(0, 80, 1470, 820);
    // With a margin of 16, the right column is at 1470 - 340 - 16 = 1114, the top row at 80 + 820
    // - 450 - 16 = 434 and the bottom row at 80 + 16 = 96. Top right is preferred, then bottom
    // right, then bottom left.
    const Case cases[] = {
        {area, {}, {1114, 434}},
        {area, {QRectF(1360, 820, 60, 40)}, {1114, 96}},
        {area, {QRectF(1360, 820, 60, 40), QRectF(1360, 120, 60, 40)}, {16, 96}},
        // Everywhere taken: top right all the same.
        {area, {area}, {1114, 434}},
        // Only the middle of the right edge is free.
        {area, {QRectF(1200, 800, 10, 10), QRectF(1200, 200, 10, 10), QRectF(100, 200, 10, 10), QRectF(100, 700, 10, 10)},
         {1114, 80 + 410 - 225}},
        {QRectF(), {}, {-340 - 16, -450 - 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(GuideGeometry::spot(QSizeF(340, 450), c.area, c.avoid), c.want);
}

TEST(GuideGeometry, TheBubbleAvoidsOpenTargetsGrown)
{
    const QList<GuideStep> steps{step(1, QRectF(10, 10, 20, 20)), step(2, QRectF(50, 50, 5, 5), true), step(3, std::nullopt)};
    // Step 1 flips to y 100 - 10 - 20 = 70 and grows by 14 on each side, giving -4, 56 and a size
    // of 48. The done step and the one without a target leave nothing to avoid.
    EXPECT_EQ(GuideGeometry::avoided(steps, 100), (QList<QRectF>{QRectF(-4, 56, 48, 48)}));
}
