/*
 * Checks that the constructor argument sets both sides, and the tooltip text.
 */
#include "ui/UnreadBadge.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(UnreadBadge, SizeAndTooltip)
{
    UnreadBadge badge(9);
    EXPECT_EQ(badge.size(), QSize(9, 9));
    EXPECT_EQ(badge.toolTip(), "New result");
}
