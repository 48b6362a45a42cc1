// The org chart as data: where the boxes stand, in which tint, and every
// connector stroke, for chains and teams of the sizes that change its shape.
#include "profiles/OrgLayout.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"

#include <QtMath>
#include <gtest/gtest.h>

namespace {

using Tint = OrgLayout::Tint;

constexpr qreal width = 308;  // 284 inside the padding, centred on x = 154
// The gap between two rows: the lead's box ends at 56 and the next row begins at 56 + 22 = 78.
constexpr qreal level = 22;

// The node has nothing to open, which is the last field. A test that needs a target sets it
// afterwards.
OrgNode node(const QString& name, const QString& role = QStringLiteral("worker"))
{
    return {name, role, TeamAvatar::initialOf(name, Qt::blue), std::nullopt};
}

QList<OrgNode> nodes(const QStringList& names)
{
    QList<OrgNode> out;
    for (const QString& n : names) out << node(n);
    return out;
}

// Thirds and sixths of 284 have no exact value, so expected and computed numbers go through the
// same rounding before they are compared.
qreal r3(qreal v) { return qRound64(v * 1000) / 1000.0; }
QLineF r3(const QLineF& l) { return {r3(l.x1()), r3(l.y1()), r3(l.x2()), r3(l.y2())}; }

// Every connector stroke in order, to a thousandth of a point.
QList<QLineF> strokes(const OrgLayout::Chart& chart)
{
    QList<QLineF> out;
    for (const OrgLayout::Connector& c : chart.connectors)
        for (const QLineF& l : c.lines) out << r3(l);
    return out;
}

// Keeps the order of the chart's boxes: the chain from the top down, then the team in its given
// order.
QList<QRectF> rects(const OrgLayout::Chart& chart)
{
    QList<QRectF> out;
    for (const OrgLayout::Box& b : chart.boxes)
        out << QRectF(r3(b.rect.x()), r3(b.rect.y()), r3(b.rect.width()), r3(b.rect.height()));
    return out;
}

}  // namespace

TEST(OrgLayout, TheTeamIsATreeUpToThreeAndARailFromFour)
{
    // Three boxes share the 284 points with two gaps of 8 between them: 268 / 3 = 89.333 each.
    const qreal third = (284 - 16) / 3.0;
    struct Case {
        const char* name;
        QStringList team;
        QList<QRectF> boxes;  // the lead first
        QList<QLineF> lines;
        qreal height;
    };
    // The heights follow from the last box plus 14 of padding: 14 + 42 + 14 = 70 for the lead
    // alone, 78 + 42 + 14 = 134 for one row below it, and 222 + 42 + 14 = 278 for the list of
    // four. In that list each box starts 48 below the one before, 42 of height and 6 of gap.
    const QList<Case> cases{
        {"no team: the lead alone, no connector", {}, {{54, 14, 200, 42}}, {}, 70},
        {"one member: a single drop to a box as wide as the chart",
         {"hn"},
         {{54, 14, 200, 42}, {12, 78, 284, 42}},
         {{154, 56, 154, 78}},
         134},
        {"three members: a bar between the outer centres and three drops",
         {"hn", "reddit", "web"},
         {{54, 14, 200, 42}, {12, 78, r3(third), 42}, {r3(12 + third + 8), 78, r3(third), 42},
          {r3(12 + 2 * (third + 8)), 78, r3(third), 42}},
         {{154, 56, 154, 67},
          {r3(12 + 284 / 6.0), 67, r3(12 + 284 * 5 / 6.0), 67},
          {r3(12 + 284 / 6.0), 67, r3(12 + 284 / 6.0), 78},
          {154, 67, 154, 78},
          {r3(12 + 284 * 5 / 6.0), 67, r3(12 + 284 * 5 / 6.0), 78}},
         134},
        {"four members: across to the rail, a list indented 24 with a tick at each box",
         {"a", "b", "c", "d"},
         {{54, 14, 200, 42}, {36, 78, 260, 42}, {36, 126, 260, 42}, {36, 174, 260, 42}, {36, 222, 260, 42}},
         {{154, 56, 154, 67},
          {154, 67, 22, 67},
          {22, 67, 22, 78},
          {22, 78, 22, 78 + 21 + 48 * 3},
          {22, 99, 36, 99},
          {22, 147, 36, 147},
          {22, 195, 36, 195},
          {22, 243, 36, 243}},
         278},
    };
    for (const Case& c : cases) {
        // Without a measure function every box here gets the least height, 42.
        const OrgLayout::Chart chart = OrgLayout::layout({node("Lead", "orchestrator")}, nodes(c.team), width, level);
        EXPECT_EQ(rects(chart), c.boxes) << c.name;
        EXPECT_EQ(strokes(chart), c.lines) << c.name;
        EXPECT_EQ(chart.height, c.height) << c.name;
        // An assertion and not an expectation, because first() on an empty list below would end
        // the whole run.
        ASSERT_FALSE(chart.boxes.isEmpty());
        EXPECT_EQ(chart.boxes.first().tint, Tint::lead) << c.name;
        EXPECT_TRUE(chart.boxes.first().strong) << c.name;
        for (qsizetype i = 1; i < chart.boxes.size(); ++i) {
            EXPECT_EQ(chart.boxes[i].tint, Tint::member) << c.name;
            EXPECT_FALSE(chart.boxes[i].strong) << c.name;
            // The lead takes index 0, so box i holds team member i - 1.
            EXPECT_EQ(chart.boxes[i].node.name, c.team[i - 1]) << c.name;
        }
    }
}

TEST(OrgLayout, AChainDropsStraightAndTintsByPosition)
{
    const OrgLayout::Chart chart = OrgLayout::layout(nodes({"You", "Mirel", "Lead"}), {}, width, level);
    // Boxes above the lead are 170 wide and the lead's is 200, all centred on 154: 154 - 85 = 69
    // and 154 - 100 = 54. Each row starts 42 + 22 = 64 below the one before.
    EXPECT_EQ(rects(chart), (QList<QRectF>{{69, 14, 170, 42}, {69, 78, 170, 42}, {54, 142, 200, 42}}));
    QList<Tint> tints;
    QList<bool> strong;
    for (const OrgLayout::Box& b : chart.boxes) {
        tints << b.tint;
        strong << b.strong;
    }
    // The names play no part in the tint: the last node of the chain is the lead, the one above it
    // has the assistant's tint and the one above that the secondary colour.
    EXPECT_EQ(tints, (QList<Tint>{Tint::secondary, Tint::mirel, Tint::lead}));
    EXPECT_EQ(strong, (QList<bool>{false, false, true}));
    // Each drop stands in a 170-point connector, level high.
    ASSERT_EQ(chart.connectors.size(), 2);
    EXPECT_EQ(chart.connectors[0].rect, QRectF(69, 56, 170, 22));
    EXPECT_EQ(strokes(chart), (QList<QLineF>{{154, 56, 154, 78}, {154, 120, 154, 142}}));
    // The last box starts at 142, so 142 + 42 + 14 = 198.
    EXPECT_EQ(chart.height, 198);

    // Nothing at all: only the padding.
    const OrgLayout::Chart empty = OrgLayout::layout({}, {}, width, level);
    EXPECT_TRUE(empty.boxes.isEmpty());
    EXPECT_TRUE(empty.connectors.isEmpty());
    EXPECT_EQ(empty.height, 28);
}

// Taller boxes push what follows down; the rail still meets each box at its middle.
TEST(OrgLayout, MeasuredBoxesMoveTheRowsAndTheRail)
{
    // Only "b" asks for more than the least height of 42. The 30 returned for the others, the lead
    // included, is raised to 42.
    const auto measure = [](const OrgNode& n, qreal, bool) { return n.name == "b" ? 60.0 : 30.0; };
    const OrgLayout::Chart chart =
        OrgLayout::layout({node("Lead")}, nodes({"a", "b", "c", "d"}), width, level, measure);
    // "b" ends at 126 + 60 = 186, so "c" starts 6 lower at 192 and "d" at 192 + 48 = 240.
    EXPECT_EQ(rects(chart), (QList<QRectF>{{54, 14, 200, 42}, {36, 78, 260, 42}, {36, 126, 260, 60},
                                           {36, 192, 260, 42}, {36, 240, 260, 42}}));
    // Skips the three strokes that lead from the lead's box over to the rail. What stays is the
    // rail itself and one tick for each box.
    const QList<QLineF> rail = strokes(chart).mid(3);
    // The tick of "b" is at 126 + 30 = 156. The rail ends at the middle of the last box, 240 + 21
    // = 261, and not at its bottom edge.
    EXPECT_EQ(rail, (QList<QLineF>{{22, 78, 22, 261}, {22, 99, 36, 99}, {22, 156, 36, 156}, {22, 213, 36, 213},
                                   {22, 261, 36, 261}}));
    EXPECT_EQ(chart.height, 296);

    // A row of the tree is top-aligned, as tall as its tallest box.
    const OrgLayout::Chart row = OrgLayout::layout({}, nodes({"a", "b"}), width, level, measure);
    EXPECT_EQ(row.boxes[0].rect.height(), 42);  // never below the least height
    EXPECT_EQ(row.boxes[1].rect.height(), 60);
    EXPECT_EQ(row.boxes[0].rect.top(), row.boxes[1].rect.top());
    EXPECT_EQ(row.height, 14 + 22 + 60 + 14);
}

TEST(OrgLayout, ElbowsBranchOnlyForTwoOrMoreExits)
{
    struct Case {
        const char* name;
        Elbows elbows;
        QList<QLineF> lines;  // in 200 × 20
    };
    // The first number is where the line enters and the list is where it leaves, all as fractions
    // of the width. An entry at 0.3 of 200 stands at x = 60, and the bar lies at half the height,
    // y = 10. The drops follow the list's own order: 0.9, 0.1, 0.5 give 180, 20, 100.
    const QList<Case> cases{
        {"no exit: straight down", {0.5, {}}, {{100, 0, 100, 20}}},
        {"one exit: straight down at from, wherever it points", {0.5, {0.1}}, {{100, 0, 100, 20}}},
        {"two exits", {0.5, {0.25, 0.75}}, {{100, 0, 100, 10}, {50, 10, 150, 10}, {50, 10, 50, 20}, {150, 10, 150, 20}}},
        {"the bar spans the smallest to the largest, in any order",
         {0.3, {0.9, 0.1, 0.5}},
         {{60, 0, 60, 10}, {20, 10, 180, 10}, {180, 10, 180, 20}, {20, 10, 20, 20}, {100, 10, 100, 20}}},
    };
    for (const Case& c : cases) {
        QList<QLineF> drawn;
        for (const QLineF& l : c.elbows.lines({200, 20})) drawn << r3(l);
        EXPECT_EQ(drawn, c.lines) << c.name;
    }
    // The middles of three equal columns as fractions of the width: (i + 0.5) / 3 for i from 0 to
    // 2.
    EXPECT_EQ(OrgLayout::columns(3), (QList<qreal>{1 / 6.0, 0.5, 5 / 6.0}));
}

TEST(OrgLayout, HelpTextsAndTints)
{
    OrgNode ann = node("Ann", "worker · reads r/rust");
    EXPECT_EQ(OrgLayout::help(ann), "Ann, worker · reads r/rust");
    // With a chat to open, the help names that action and drops the role.
    ann.open = ChatID::mission("mission-news");
    EXPECT_EQ(OrgLayout::help(ann), "Open Ann");
    // Name and role are joined with nothing between them, and the chat to open does not show in
    // the result.
    EXPECT_EQ(ann.identity(), "Annworker · reads r/rust");

    const auto dark = Palette::Tone::dark;
    EXPECT_EQ(OrgLayout::color(Tint::lead, dark), Palette::lead(dark));
    EXPECT_EQ(OrgLayout::color(Tint::member, dark), Palette::member(dark));
    EXPECT_EQ(OrgLayout::color(Tint::secondary, dark), Palette::secondary(dark));
    // The assistant's chosen look, kept inside the table.
    EXPECT_EQ(OrgLayout::color(Tint::mirel, dark), Mirel::looks().at(0).color(dark));
    // The look is read from the settings at each call, so a changed choice shows at once. An index
    // past the end, such as 9 below, gives the last look.
    Defaults::shared().set(Mirel::lookKey, 2);
    EXPECT_EQ(OrgLayout::color(Tint::mirel, dark), Mirel::looks().at(2).color(dark));
    Defaults::shared().set(Mirel::lookKey, 9);
    EXPECT_EQ(OrgLayout::color(Tint::mirel, dark), Mirel::looks().last().color(dark));
    QColor line = Palette::secondary(dark);
    // The alpha is multiplied, not replaced, so a secondary colour that is already translucent
    // gets fainter still.
    line.setAlphaF(line.alphaF() * 0.6f);
    EXPECT_EQ(OrgLayout::line(dark), line);
}
