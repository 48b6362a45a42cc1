// The ring with its badge, drawn offscreen.
#include "guide/view/RingView.h"
#include "support/Render.h"

#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

bool reddish(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120 && qAlpha(c) > 200;
}

}  // namespace

TEST(RingView, BadgeSitsOnTheRingsCornerLeftOrRight)
{
    RingView left(QRect(0, 0, 152, 70), 22, 3, false);
    RingView right(QRect(0, 0, 152, 70), 22, 4, true);
    EXPECT_EQ(left.ringRect(), QRectF(22, 22, 108, 26));
    // 26 across, its centre 2 points inside the ring's corner.
    EXPECT_EQ(left.badgeRect(), QRectF(22 + 2 - 13, 22 + 2 - 13, 26, 26));
    EXPECT_EQ(right.badgeRect(), QRectF(130 - 2 - 13, 22 + 2 - 13, 26, 26));

    const QImage l = Render::grab(&left, QSize(152, 70), 2);
    const QImage r = Render::grab(&right, QSize(152, 70), 2);
    Render::save(l, "ring-badge-left");
    Render::save(r, "ring-badge-right");
    // The badge is solid red where it is drawn, the other corner is not.
    const auto at = [](const QImage& image, QPointF p) { return image.pixel((p * 2).toPoint()); };
    const QPointF leftBadgeEdge = left.badgeRect().center() + QPointF(-8, 5);
    const QPointF rightBadgeEdge = right.badgeRect().center() + QPointF(8, 5);
    EXPECT_TRUE(reddish(at(l, leftBadgeEdge)));
    EXPECT_FALSE(reddish(at(l, rightBadgeEdge)));
    EXPECT_TRUE(reddish(at(r, rightBadgeEdge)));
    EXPECT_FALSE(reddish(at(r, leftBadgeEdge)));
    // The ring's bottom edge is drawn; its inside is only faintly tinted.
    EXPECT_TRUE(reddish(at(l, QPointF(76, 48))));
    EXPECT_LT(qAlpha(at(l, QPointF(76, 35))), 60);
}

TEST(RingView, OnlyTheRingPulses)
{
    RingView ring(QRect(0, 0, 100, 60), 22, 1, false);
    EXPECT_DOUBLE_EQ(ring.ringOpacity(), 1.0);
    const auto* pulse = ring.findChild<QVariantAnimation*>();
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->loopCount(), -1);
    EXPECT_EQ(pulse->duration(), 1400);
    EXPECT_EQ(pulse->keyValueAt(0.5).toDouble(), 0.35);
}
