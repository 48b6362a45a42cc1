// The arithmetic and words of the fleet charts, without a display: sizes and
// centres of the people and org-by-team charts, the connector's pieces, the
// ring of the radial chart, the toolbar's texts and the outline's rows.
#include "fleet/FleetLayout.h"
#include "fleet/FleetTexts.h"
#include "fleet/FleetToolbar.h"
#include "fleet/LineSegments.h"
#include "fleet/OrgGeometry.h"
#include "fleet/RadialGeometry.h"
#include "fleet/TeamsGeometry.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A mission node with `members` members (none: no member list) and a circle.
FleetNode mission(const QString& id, std::optional<int> members = std::nullopt,
                  const std::optional<QString>& circle = std::nullopt)
{
    // Only the id, title, agent and children are filled in. Every other field keeps its default,
    // so a test that needs a schedule, a status or a run time sets it afterwards.
    FleetNode n;
    n.id = id;
    n.agent.name = id;
    Mission m;
    m.title = id;
    m.circle = circle;
    n.agent.mission = m;
    n.title = id;
    // No value leaves `children` unset, while 0 gives a list that is present but empty. The
    // geometry tests use both, as the two must measure alike.
    if (members) {
        n.children = QList<FleetNode>{};
        for (int i = 0; i < *members; ++i) {
            FleetNode c;
            c.id = id + "/m" + QString::number(i);
            // Members copy the agent, so the mission has to be in place before this loop runs. Two
            // members of "b" become "b/m0" and "b/m1".
            c.agent = n.agent;
            c.satellite = "m" + QString::number(i);
            n.children->append(c);
        }
    }
    return n;
}

// Flattens each group to "group id=mission ids", so one comparison checks the order of the groups,
// their ids and the order inside each.
QStringList ids(const QList<TeamGroup>& groups)
{
    QStringList out;
    for (const TeamGroup& g : groups) {
        QStringList names;
        for (const FleetNode& n : g.missions) names << n.id;
        out << g.id + "=" + names.join(",");
    }
    return out;
}

}  // namespace

TEST(FleetCharts, LayoutsByRawValueWithTheOutlineForAnythingElse)
{
    QStringList raws, titles;
    for (const FleetLayout l : FleetLayout::all()) {
        raws << l.rawValue();
        titles << l.title();
    }
    // The raw value is what gets stored and the title what gets shown, and they differ: "board"
    // reads Cards and "org" reads People. Both lists also pin the order of `all()`.
    EXPECT_EQ(raws, (QStringList{"outline", "board", "org", "teams", "radial", "table"}));
    EXPECT_EQ(titles, (QStringList{"Outline", "Cards", "People", "Org by team", "Radial", "Table"}));
    // The match is exact, so "Org" with a capital fails just as "pie" does. `fromRawValue` reports
    // the failure, while `shown` turns it into the outline.
    for (const QString& other : QStringList{"Org", "pie", ""}) {
        EXPECT_FALSE(FleetLayout::fromRawValue(other)) << other.toStdString();
        EXPECT_EQ(FleetLayout::shown(other).title(), "Outline") << other.toStdString();
    }
    EXPECT_EQ(FleetLayout::shown("teams"), FleetLayout::teams);
    EXPECT_EQ(FleetLayout::key.name, "fleet.layout");
    EXPECT_EQ(FleetLayout::key.fallback, "outline");
}

TEST(FleetCharts, PeopleChartSizes)
{
    const OrgGeometry g;
    // One bare mission: 160 × 172, 208 × 220 with the canvas's room.
    const QList<FleetNode> bare{mission("a")};
    EXPECT_EQ(g.total(bare), 160);
    EXPECT_EQ(g.tallest(bare), 172);
    // The canvas adds 48 in each direction: 160 + 48 = 208 and 172 + 48 = 220.
    EXPECT_EQ(g.canvas(bare), QSizeF(208, 220));
    // Three members make a 404-wide column; any member adds 30 + 50 to the height.
    const QList<FleetNode> three{mission("a"), mission("b", 3), mission("c", 0)};
    // Member cards are 128 wide with gaps of 10: 3 × 128 + 2 × 10 = 404.
    EXPECT_EQ(g.columnWidth(three[1]), 404);
    EXPECT_EQ(g.columnWidth(three[2]), 160);  // an empty member list is no band
    EXPECT_EQ(g.total(three), 160 + 404 + 160 + 2 * 20);
    // The chart is as tall as its tallest column, so one mission with members raises the whole row
    // from 172 to 252.
    EXPECT_EQ(g.tallest(three), 172 + 80);
    EXPECT_EQ(g.tallest({mission("c", 0)}), 172);
    EXPECT_EQ(g.centre(three, 0), 80);
    // Centres leave out the canvas's room. The second column starts after one column and one gap,
    // at 180, and half of 404 brings its centre to 382.
    EXPECT_EQ(g.centre(three, 1), 20 + 160 + 202);
    EXPECT_EQ(g.centre(three, 2), 40 + 160 + 404 + 80);
    // Half a card is 64, and each further centre lies 128 + 10 = 138 to the right.
    EXPECT_EQ(g.memberCentres(3), (QList<double>{64, 202, 340}));
    EXPECT_EQ(g.band(1), 128);
    // No columns must give 0; counting gaps as columns less one would otherwise yield -20.
    EXPECT_EQ(g.total({}), 0);
}

TEST(FleetCharts, TeamsGroupByCircleThenTheLoneMissionsInOrder)
{
    // Sales comes before Ops here and the lone "x" stands between them, so the result shows that
    // teams are sorted by name, that missions keep node order within a team, and that lone
    // missions follow the teams. An empty circle counts as none.
    const QList<FleetNode> nodes{mission("s1", {}, "Sales"), mission("x"), mission("o1", {}, "Ops"),
                                 mission("e", {}, ""), mission("s2", {}, "Sales")};
    EXPECT_EQ(ids(TeamsGeometry::groups(nodes, true)),
              (QStringList{"team:Ops=o1", "team:Sales=s1,s2", "x=x", "e=e"}));
    // Without teams every mission stands alone, in node order.
    EXPECT_EQ(ids(TeamsGeometry::groups(nodes, false)), (QStringList{"s1=s1", "x=x", "o1=o1", "e=e", "s2=s2"}));
    // Plain string order: upper case before lower case.
    EXPECT_EQ(ids(TeamsGeometry::groups({mission("b", {}, "alpha"), mission("a", {}, "Zed")}, true)),
              (QStringList{"team:Zed=a", "team:alpha=b"}));
}

TEST(FleetCharts, TeamsWidths)
{
    const TeamsGeometry g;
    struct Case {
        QList<FleetNode> nodes;
        double groupWidth, total;
    };
    // In the last case the box takes 24, the mission with two members 2 × 130 + 10 + 24 = 294, the
    // gap 18 and the bare mission 154, which makes 490. Only the total is raised to 300; the
    // group's own width stays as it is.
    const QList<Case> cases{
        {{mission("a")}, 154, 300},                              // raised to the smallest chart
        {{mission("a", 3)}, 434, 434},                           // 3 × 130 + 2 × 10 + 2 × 12
        {{mission("a", {}, "Ops")}, 154 + 24, 300},              // a team of one is still boxed
        {{mission("a", 2, "Ops"), mission("b", {}, "Ops")}, 24 + 294 + 18 + 154, 490},
    };
    for (const Case& c : cases) {
        const QList<TeamGroup> groups = TeamsGeometry::groups(c.nodes, true);
        // Each case must form a single group, because `groups[0]` is read next and stands for the
        // whole chart.
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(g.groupWidth(groups[0]), c.groupWidth) << c.nodes[0].id.toStdString();
        EXPECT_EQ(g.total(groups), c.total);
    }
    // The row is the bare line of member cards, 3 × 130 + 2 × 10 = 410. The 24 of padding that
    // makes a mission 434 wide is not part of it.
    EXPECT_EQ(g.row(mission("a", 3)), 410);
    EXPECT_EQ(g.memberCentres(3), (QList<double>{65, 205, 345}));
    const QList<TeamGroup> two = TeamsGeometry::groups({mission("a"), mission("b", 3)}, true);
    EXPECT_EQ(g.centre(two, 0), 77);
    // The first group takes 154 and the gap 18, so the second starts at 172; half of 434 puts its
    // centre at 389.
    EXPECT_EQ(g.centre(two, 1), 18 + 154 + 217);
    EXPECT_EQ(g.canvas(two).height(), 366);
    // Groups and gap come to 606, above the minimum of 300, and the canvas adds 48.
    EXPECT_EQ(g.canvas(two).width(), 154 + 18 + 434 + 48);
}

TEST(FleetCharts, ConnectorPieces)
{
    // The arguments are the parent's x, the children's x and the height. The pieces turn at half
    // the height, 13 of 26: down from the parent, across, then down to each child.
    EXPECT_EQ(LineSegments::of(150, {50, 250}, 26),
              (QList<QLineF>{{150, 0, 150, 13}, {50, 13, 250, 13}, {50, 13, 50, 26}, {250, 13, 250, 26}}));
    // One child: two upright pieces, nothing across.
    EXPECT_EQ(LineSegments::of(150, {77}, 26), (QList<QLineF>{{150, 0, 150, 13}, {77, 13, 77, 26}}));
    // The parent outside the children's span still reaches across.
    EXPECT_EQ(LineSegments::of(10, {50, 90}, 30)[1], QLineF(10, 15, 90, 15));
}

TEST(FleetCharts, RadialRing)
{
    const QSizeF room(960, 680);
    // 204 is 0.3 × 680, taken from the height, which is the shorter side here.
    EXPECT_EQ(RadialGeometry::radius(room), 204);
    // A single node sits straight above the middle (480, 340), at 340 - 204 = 136. Sines and
    // cosines of π/2 are not exact in floating point, hence the tolerance.
    const QPointF one = RadialGeometry::point(0, 1, room);
    EXPECT_NEAR(one.x(), 480, 1e-9);
    EXPECT_NEAR(one.y(), 136, 1e-9);
    // Four nodes lie a quarter turn apart, clockwise from the top, since y grows downwards on the
    // screen.
    const QList<QPointF> compass{{480, 136}, {684, 340}, {480, 544}, {276, 340}};
    for (int i = 0; i < 4; ++i) {
        const QPointF p = RadialGeometry::point(i, 4, room);
        EXPECT_NEAR(p.x(), compass[i].x(), 1e-9) << i;
        EXPECT_NEAR(p.y(), compass[i].y(), 1e-9) << i;
    }
    // Three members of the top node: at its direction less 0.5, along it and plus 0.5.
    const double r2 = 0.55 * 204;
    // With y growing downwards, straight up is -π/2. The middle member therefore ends at 136 -
    // 112.2 = 23.8, further out than its node.
    const double up = -M_PI / 2;
    for (int j = 0; j < 3; ++j) {
        const QPointF end = RadialGeometry::memberEnd(one, j, 3, room);
        const double d = up + (j - 1) * 0.5;
        EXPECT_NEAR(end.x(), 480 + r2 * std::cos(d), 1e-9) << j;
        EXPECT_NEAR(end.y(), 136 + r2 * std::sin(d), 1e-9) << j;
    }
}

TEST(FleetCharts, ToolbarWords)
{
    EXPECT_EQ(FleetTexts::flight({0, 0}), "How's teamwork? Nothing up");
    // The watching part appears only when its count is above zero, as the next line shows with 2
    // and 0.
    EXPECT_EQ(FleetTexts::flight({3, 1}), "How's teamwork? 3 up · 1 watching");
    EXPECT_EQ(FleetTexts::flight({2, 0}), "How's teamwork? 2 up");
    // The meeting button needs the first flag off and the second on; either one being wrong hides
    // it.
    EXPECT_TRUE(FleetToolbar::meetingShown(false, true));
    EXPECT_FALSE(FleetToolbar::meetingShown(true, true));
    EXPECT_FALSE(FleetToolbar::meetingShown(false, false));
    using E = FleetToolbar::Entry;
    // An entry pairs its text with a value: a team's name for a team and no value at all for the
    // untitled row. That row and the picker stay even when there are no teams.
    EXPECT_EQ(FleetToolbar::meetingEntries({"Ops", "Sales"}),
              (QList<E>{{"Team: Ops…", "Ops"}, {"Team: Sales…", "Sales"}, {"", std::nullopt}, {"Pick who's in the room…", ""}}));
    EXPECT_EQ(FleetToolbar::meetingEntries({}), (QList<E>{{"", std::nullopt}, {"Pick who's in the room…", ""}}));
    EXPECT_EQ(FleetToolbar::fillHelp(false), "Fill the window with the chart");
    EXPECT_EQ(FleetToolbar::fillHelp(true), "Back to the chart beside your reading");
    EXPECT_EQ(FleetToolbar::fillSymbol(true), "arrow.down.right.and.arrow.up.left");
}

TEST(FleetCharts, OutlineAndCardTexts)
{
    const QTimeZone paris("Europe/Paris");
    // The labels depend on the current time, so the clock is fixed before any is read. At 10:00 a
    // next run set for 09:00 has passed and reads "due".
    FakeClock clock(QDateTime(QDate(2026, 3, 11), QTime(10, 0), paris));
    FleetNode n = mission("news", 1);
    n.kind = "Watch";
    n.sources = "r/ClaudeAI";
    n.schedule = "every 4 hours";
    n.status = "done";
    n.last = QDateTime(QDate(2026, 3, 11), QTime(7, 0), paris);
    n.next = QDateTime(QDate(2026, 3, 11), QTime(9, 0), paris);
    // `wide` gives the pieces one by one, and `narrow` joins the same words into one line.
    EXPECT_EQ(FleetTexts::wide(n, true), (QStringList{"r/ClaudeAI", "last " + n.lastLabel(), "· next due"}));
    EXPECT_EQ(FleetTexts::narrow(n, true), "r/ClaudeAI · last " + n.lastLabel() + " · next due");
    // The member was made inside `mission`, before the fields above were set. It has no sources
    // and no last run, so its line starts with the separator.
    const FleetNode& member = n.children->at(0);
    EXPECT_EQ(FleetTexts::narrow(member, false), " · last never");
    EXPECT_EQ(FleetTexts::kindAndSchedule(n), "Watch · every 4 hours");
    EXPECT_EQ(FleetTexts::cardNext(n), "next due");
    EXPECT_EQ(FleetTexts::kindAndNext(n), "Watch · next due");
    // A finished mission shows its status instead of the next run, even though `next` still holds
    // a time.
    n.status = "complete";
    EXPECT_EQ(FleetTexts::cardNext(n), "complete");
}
