/*
 * Checks the outline of a factory mark by testing points against its filled path, first in a wide
 * rectangle, then in a larger square.
 */
#include "app/FactoryShape.h"

#include <gtest/gtest.h>

TEST(FactoryShape, WallsRoofChimneyAndDoorInTheCentredSquare)
{
    // A 36 × 18 rectangle: u = 1 and the square starts 9 units in.
    const QPainterPath mark = FactoryShape::path(QRectF(0, 0, 36, 18));
    // Moves a point of the 18-unit square into the rectangle: (36 − 18) / 2 = 9 to the right and
    // nothing down.
    const auto at = [](qreal a, qreal b) { return QPointF(9 + a, b); };
    struct Case { qreal a, b; bool inside; const char* what; } cases[] = {
        {3, 14, true, "wall"},
        {13.8, 3, true, "chimney"},
        {4.5, 8.9, true, "under the first tooth"},
        {4.5, 7, false, "above the first tooth's slope"},
        {10, 5, false, "left of the chimney, above the roof"},
        {8.6, 15, false, "door"},
        {8.6, 11.5, true, "above the door"},
        {0.5, 10, false, "left of the walls"},
        {16, 10, false, "right of the walls"},
    };
    for (const Case& c : cases) EXPECT_EQ(mark.contains(at(c.a, c.b)), c.inside) << c.what;
    EXPECT_EQ(mark.fillRule(), Qt::WindingFill);

    // Scales with the smaller side.
    const QPainterPath big = FactoryShape::path(QRectF(0, 0, 72, 72));
    // The side is 72 instead of 18, so the wall point (3, 14) becomes (12, 56) and the door point
    // (8.6, 15) becomes (34.4, 60).
    EXPECT_TRUE(big.contains(QPointF(12, 56)));
    EXPECT_FALSE(big.contains(QPointF(34.4, 60)));
    EXPECT_NEAR(big.boundingRect().top(), 8, 0.01);
    EXPECT_NEAR(big.boundingRect().right(), 61.2, 0.01);
}
