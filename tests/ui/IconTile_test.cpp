/*
 * Checks IconTile's proportions: the default symbol box takes 52% of the side, so 50 gives 26 with
 * margins of 12.
 */
#include "ui/IconTile.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(IconTile, Geometry)
{
    EXPECT_DOUBLE_EQ(IconTile::cornerRadius(30), 7.8);
    EXPECT_EQ(IconTile::symbolBox(50, std::nullopt), QRectF(12, 12, 26, 26));
    EXPECT_EQ(IconTile::symbolBox(40, 0.5), QRectF(10, 10, 20, 20));
    IconTile tile("star.fill", Qt::red, 22.5);
    EXPECT_EQ(tile.size(), QSize(23, 23));
}
