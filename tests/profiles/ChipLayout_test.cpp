// The chip row layout as pure functions: where rows wrap, what height is asked
// for, and how the search field fills the rest of its row.
#include "profiles/ChipLayout.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(ChipLayout, WrapsByOneRuleAndReportsTheWholeWidth)
{
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        std::optional<qreal> width;
        QList<QRectF> frames;  // placed in (0, 0, width or 500, …)
        QSizeF size;
    };
    const QList<Case> cases{
        {"the search field alone fills the first row", {{140, 24}}, 300, {{0, 0, 300, 24}}, {300, 24}},
        {"exact fit stays on its row", {{100, 24}, {94, 24}, {140, 24}}, 200,
         {{0, 0, 100, 24}, {106, 0, 94, 24}, {0, 30, 200, 24}}, {200, 54}},
        {"one point over goes to the next row", {{100, 24}, {95, 24}, {90, 24}}, 200,
         {{0, 0, 100, 24}, {0, 30, 95, 24}, {101, 30, 99, 24}}, {200, 54}},
        {"the first of a row never moves, even when too wide", {{320, 26}, {140, 24}}, 200,
         {{0, 0, 320, 26}, {0, 32, 200, 24}}, {200, 56}},
        {"rows are as high as their highest item", {{80, 30}, {80, 20}, {140, 24}}, 500,
         {{0, 0, 80, 30}, {86, 0, 80, 20}, {172, 0, 328, 24}}, {500, 30}},
        {"no width proposed: 500", {{300, 24}, {140, 24}}, std::nullopt,
         {{0, 0, 300, 24}, {306, 0, 194, 24}}, {500, 24}},
    };
    for (const Case& c : cases) {
        const QSizeF size = ChipLayout::sizeThatFits(c.sizes, c.width, 6);
        EXPECT_EQ(size, c.size) << c.name;
        const QList<QRectF> frames = ChipLayout::place(c.sizes, QRectF(0, 0, size.width(), size.height()), 6);
        EXPECT_EQ(frames, c.frames) << c.name;
        // Both passes wrap alike: the placed rows end where the reported height does.
        qreal bottom = 0;
        for (const QRectF& f : frames) bottom = qMax(bottom, f.bottom());
        EXPECT_EQ(bottom, size.height()) << c.name;
    }
    // Placing starts at the bounds' corner.
    EXPECT_EQ(ChipLayout::place({{50, 20}, {140, 20}}, QRectF(10, 5, 300, 20), 6),
              (QList<QRectF>{{10, 5, 50, 20}, {66, 5, 244, 20}}));
}
