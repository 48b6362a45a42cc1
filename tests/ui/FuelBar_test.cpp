/*
 * Checks how a list of parts, each with a cost and a token count, becomes the stretches, legend
 * rows and tooltips of a fuel bar. The static functions take the unit as a flag, where true means
 * money, and are checked on plain data. The widget reads the unit from the shared Defaults key
 * fuel.unit instead, so its test clears that key before it builds the bar.
 */
#include "ui/FuelBar.h"
#include "platform/Defaults.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(FuelBar, TooltipsNameThePartItsAmountAndShare)
{
    const FuelBar::Part research{"Research", Fuel{1.5, 15500}, Qt::blue};
    EXPECT_EQ(FuelBar::tooltip(research, 25000, false), "Research: 15k tokens (62%)");
    // The total comes from the caller and must be in the same unit as the flag: 1.5 of 2.5 dollars
    // is 60%.
    EXPECT_EQ(FuelBar::tooltip(research, 2.5, true), "Research: $1.50 at API prices (60%)");
    const FuelBar::Part small{"Notes", Fuel{0.004, 950}, Qt::red};
    EXPECT_EQ(FuelBar::tooltip(small, 1000, false), "Notes: 950 tokens (95%)");
    EXPECT_EQ(FuelBar::tooltip(small, 1.0, true), "Notes: $0.00 at API prices (0%)");
}

TEST(FuelBar, WidthsFollowValuesWithAFloorAndSkipEmptyParts)
{
    // The token total is 1001, so on 100 points Lead gets 59.94, Scout 39.96 and Tiny 0.1 before
    // the floor.
    const QList<FuelBar::Part> parts{
        {"Lead", Fuel{3.0, 600}, Qt::blue},
        {"Scout", Fuel{1.0, 400}, Qt::green},
        {"Idle", Fuel{0.0, 0}, Qt::gray},
        {"Tiny", Fuel{0.0, 1}, Qt::red},
    };
    const QList<FuelBar::Segment> tokens = FuelBar::segments(parts, 100, false);
    ASSERT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens[0].part, 0);
    EXPECT_EQ(tokens[1].part, 1);
    EXPECT_EQ(tokens[2].part, 3);
    EXPECT_NEAR(tokens[0].rect.width(), 100.0 * 600 / 1001, 1e-9);
    EXPECT_NEAR(tokens[1].rect.width(), 100.0 * 400 / 1001, 1e-9);
    EXPECT_DOUBLE_EQ(tokens[2].rect.width(), 3.0);  // far below 3 points, raised to 3
    EXPECT_DOUBLE_EQ(tokens[0].rect.x(), 0.0);
    EXPECT_NEAR(tokens[1].rect.x(), tokens[0].rect.right() + 1.5, 1e-9);
    EXPECT_NEAR(tokens[2].rect.x(), tokens[1].rect.right() + 1.5, 1e-9);
    for (const auto& s : tokens) EXPECT_DOUBLE_EQ(s.rect.height(), 7.0);
    EXPECT_EQ(tokens[2].tooltip, "Tiny: 1 tokens (0%)");

    // In money only the parts that cost something are drawn.
    const QList<FuelBar::Segment> money = FuelBar::segments(parts, 200, true);
    ASSERT_EQ(money.size(), 2);
    EXPECT_DOUBLE_EQ(money[0].rect.width(), 150.0);
    EXPECT_DOUBLE_EQ(money[1].rect.width(), 50.0);

    // The legend keeps every part, the empty one included.
    const QList<FuelBar::LegendItem> legend = FuelBar::legend(parts, false);
    ASSERT_EQ(legend.size(), 4);
    EXPECT_EQ(legend[2].id, "Idle");
    EXPECT_EQ(legend[2].amount, "0");
    EXPECT_EQ(legend[0].amount, "600");
    EXPECT_EQ(FuelBar::legend(parts, true)[0].amount, "$3.00");
}

TEST(FuelBar, AllZeroDrawsNoStretchButKeepsTheLegend)
{
    const QList<FuelBar::Part> parts{{"A", Fuel{}, Qt::blue}, {"B", Fuel{}, Qt::green}};
    // An all-zero total is replaced by 0.0001, so dividing by it stays defined.
    EXPECT_DOUBLE_EQ(FuelBar::total(parts, false), 0.0001);
    EXPECT_TRUE(FuelBar::segments(parts, 300, false).isEmpty());
    EXPECT_TRUE(FuelBar::segments({}, 300, true).isEmpty());
    EXPECT_EQ(FuelBar::legend(parts, true).size(), 2);
    EXPECT_EQ(FuelBar::legend(parts, true)[1].amount, "$0.00");
}

TEST(FuelBar, WidgetFollowsTheUnitSetting)
{
    Defaults::shared().remove("fuel.unit");
    FuelBar bar({{"Research", Fuel{1.0, 15500}, Qt::blue}, {"Write", Fuel{3.0, 9500}, Qt::green}}, false);
    bar.resize(200, 7);
    EXPECT_EQ(bar.tooltipAt(QPointF(5, 3)), "Research: 15k tokens (62%)");
    Defaults::shared().setText("fuel.unit", "api");
    // The same bar answers in money without being rebuilt, so the unit is read at each call: 1 of
    // 4 dollars is 25%, and x = 5 still lies in its 50 points.
    EXPECT_EQ(bar.tooltipAt(QPointF(5, 3)), "Research: $1.00 at API prices (25%)");
    EXPECT_EQ(bar.tooltipAt(QPointF(190, 3)), "Write: $3.00 at API prices (75%)");
    EXPECT_TRUE(bar.tooltipAt(QPointF(5, 20)).isEmpty());
}
