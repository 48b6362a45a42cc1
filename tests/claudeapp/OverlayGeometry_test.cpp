/*
 * Checks the arithmetic that places the floating dock, as plain functions from points and
 * rectangles to expected values, with no window or screen involved. Coordinates here count y
 * upwards from the bottom left, and an anchor is the dock's top right corner, so before clamping
 * the dock's origin is the anchor less its width and height. The last tests cover the tile limit's
 * text and the stored tile size; the tile size test alone writes to the settings.
 */
#include "claudeapp/DockTile.h"
#include "claudeapp/OverlayGeometry.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>
#include <limits>

namespace G = OverlayGeometry;

namespace {
// A 1440 × 900 screen whose visible frame leaves a 25-point bar at the top.
const QRectF visible(0, 0, 1440, 875);
}  // namespace

TEST(OverlayGeometry, ClampingKeepsTheDockOnTheVisibleFrame)
{
    struct Case {
        QPointF anchor;
        QSizeF size;
        QRectF want;
        const char* what;
    };
    // (1432, 472) less 222 × 520 is (1210, −48), and the −48 is raised to 0. For the size larger
    // than the screen, 1440 − 1600 = −160 and 875 − 1000 = −125 keep the right and top edges in
    // view.
    const Case cases[] = {
        {{1432, 472}, {222, 520}, {1210, 0, 222, 520}, "clamped up to the bottom edge"},
        {{1432, 872}, {222, 520}, {1210, 352, 222, 520}, "inside"},
        {{1600, 1000}, {222, 520}, {1218, 355, 222, 520}, "past the right and top edges"},
        {{100, 900}, {222, 520}, {0, 355, 222, 520}, "past the left edge"},
        {{1000, 500}, {1600, 1000}, {-160, -125, 1600, 1000}, "larger than the screen: right and top edges win"},
    };
    for (const Case& c : cases) EXPECT_EQ(G::place(c.anchor, c.size, visible), c.want) << c.what;
}

TEST(OverlayGeometry, DefaultAnchors)
{
    // 8 in from the right edge and 22 above the middle of the height; the second argument lowers
    // it by 170.
    EXPECT_EQ(G::defaultAnchor(visible, false), QPointF(1432, 437.5 + 22));
    EXPECT_EQ(G::defaultAnchor(visible, true), QPointF(1432, 437.5 + 22 - 170));
    // Without a screen the zero rectangle gives the point near the origin.
    EXPECT_EQ(G::defaultAnchor(QRectF(), false), QPointF(-8, 22));
}

TEST(OverlayGeometry, PinnedAnchorBesideClaude)
{
    const QRectF claude(80, 60, 900, 780);  // top at 840
    struct Case {
        QPointF offset;
        QSizeF dock;
        bool beside;
        QPointF want;
        const char* what;
    };
    // Claude's right edge is 980 and its top 840, so the default offset gives 980 + 42 = 1022 and
    // 840 − 72 = 768. The lowest top for a 520-high dock is 60 + 520 = 580. Making room replaces
    // the sideways 42 by 8 plus the dock's own width.
    const Case cases[] = {
        {{42, -72}, {64, 64}, false, {1022, 768}, "collapsed at the default offset: 72 below the top, 42 right"},
        {{42, -72}, {222, 520}, true, {80 + 900 + 8 + 222, 768}, "expanded making room: left edge 8 right of Claude"},
        {{42, 40}, {64, 64}, false, {1022, 840}, "never above Claude's top"},
        {{42, -900}, {222, 520}, false, {1022, 580}, "its bottom stays at Claude's bottom"},
        {{42, -900}, {222, 1000}, false, {1022, 840}, "taller than the window: at Claude's top"},
    };
    for (const Case& c : cases) EXPECT_EQ(G::pinnedAnchor(claude, c.dock, c.offset, c.beside), c.want) << c.what;
}

TEST(OverlayGeometry, AdoptedHeightStaysWithinClaudesWindow)
{
    const QRectF claude(80, 60, 900, 780);
    EXPECT_EQ(G::adoptedOffsetY(700, claude, 100), -140);
    EXPECT_EQ(G::adoptedOffsetY(900, claude, 100), 0);           // above the top
    EXPECT_EQ(G::adoptedOffsetY(100, claude, 100), 160 - 840);   // below: the bottom meets Claude's
}

TEST(OverlayGeometry, MakingRoom)
{
    const QRectF screen(0, 0, 1440, 875);
    const double dock = 222;
    struct Case {
        double overlap;
        std::optional<double> want;
    };
    // Claude is 1000 wide; its right edge is placed so that right + 8 + dock passes the edge by `overlap`.
    const Case cases[] = {{90, 910}, {150, std::nullopt}, {1, std::nullopt}, {0.5, std::nullopt}, {1.5, 998.5}, {100, 900}};
    for (const Case& c : cases) {
        // An overlap of 90 takes the width from 1000 to 910. Overlaps of 1 or less are ignored,
        // and 150 is refused where 100 still goes through.
        const double right = 1440 + c.overlap - 8 - dock;
        const QRectF claude(right - 1000, 50, 1000, 700);
        EXPECT_EQ(G::roomWidth(claude, dock, screen), c.want) << c.overlap;
    }
    const QRectF set(100, 50, 910, 700);
    // Differences of 2 are tolerated and 3 are not. widthKept() ignores the position, as the
    // window at x 400 shows.
    EXPECT_FALSE(G::movedFrom(QRectF(102, 50, 908, 700), set));
    EXPECT_TRUE(G::movedFrom(QRectF(103, 50, 910, 700), set));
    EXPECT_TRUE(G::movedFrom(QRectF(100, 50, 913, 700), set));
    EXPECT_TRUE(G::widthKept(QRectF(400, 50, 912, 700), set));
    EXPECT_FALSE(G::widthKept(QRectF(100, 50, 907, 700), set));
}

TEST(OverlayGeometry, Drags)
{
    const QPointF start(500, 500);
    EXPECT_TRUE(G::isClick(start, {502, 502}));     // 2.83
    EXPECT_FALSE(G::isClick(start, {503, 500}));
    EXPECT_FALSE(G::unpins(start, {540, 900}));     // vertical, or exactly 40 sideways
    EXPECT_TRUE(G::unpins(start, {459, 500}));
    EXPECT_TRUE(G::unpins(start, {541, 500}));
}

TEST(OverlayGeometry, PointsAsTheyAreStored)
{
    EXPECT_EQ(G::pointText({42, -72}), "{42, -72}");
    EXPECT_EQ(G::pointText({1432.5, 459}), "{1432.5, 459}");
    EXPECT_EQ(G::parsePoint("{42, -72}"), QPointF(42, -72));
    EXPECT_EQ(G::parsePoint(" {1.5,2e2} "), QPointF(1.5, 200));
    for (const char* bad : {"", "42, -72", "{42}", "{a, b}", "{1, 2, 3}"}) EXPECT_FALSE(G::parsePoint(bad)) << bad;
    // 900 − 20 − 200 = 680; flipping a second time returns the first rectangle.
    EXPECT_EQ(G::fromScreen(QRectF(10, 20, 300, 200), 900), QRectF(10, 680, 300, 200));
    EXPECT_EQ(G::toScreen(G::fromScreen(QRectF(10, 20, 300, 200), 900), 900), QRectF(10, 20, 300, 200));
}

TEST(OverlayGeometry, TileLimit)
{
    constexpr qint64 all = std::numeric_limits<qint64>::max();
    const std::pair<std::optional<QString>, qint64> cases[] = {
        {QString("3"), 3}, {QString("+3"), 3}, {QString(""), all}, {QString("x"), all}, {QString("3x"), all},
        {QString("99999999999999999999"), all}, {QString("-2"), 0}, {std::nullopt, all}, {QString("0"), 0},
    };
    // Text that is no whole number, or one too large for 64 bits, means no limit; a negative
    // number means 0.
    for (const auto& [value, want] : cases) EXPECT_EQ(G::tileLimitFrom(value), want) << value.value_or("unset").toStdString();
}

TEST(DockTile, SizeFromTheStoredNumber)
{
    const std::pair<std::optional<double>, double> cases[] = {
        {200.0, 128}, {8.0, 16}, {std::nullopt, 64}, {48.0, 48}, {std::numeric_limits<double>::quiet_NaN(), 64}};
    for (const auto& [stored, want] : cases) EXPECT_EQ(DockTile::sizeFrom(stored), want);
    EXPECT_EQ(DockTile::size(), 64);
    // 200 is cut to the largest size, 128; text that is no number gives 64 again.
    Defaults::shared().setReal("dock.tileSize", 200);
    EXPECT_EQ(DockTile::size(), 128);
    Defaults::shared().setText("dock.tileSize", "big");
    EXPECT_EQ(DockTile::size(), 64);
}
