// The org chart on real widgets: boxes placed by the layout, clicks that open a
// member's profile or do nothing, texts that wrap, and the "orgchart-team" scene.
#include "profiles/view/OrgChart.h"
#include "profiles/view/OrgChartScene.h"
#include "profiles/view/PeopleBox.h"
#include "app/Appearance.h"
#include "base/Files.h"
#include "shell/Rendering.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "ui/Snapshot.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the org chart from its parts up to the finished picture: how a box breaks its role into
// lines, how the chart places its boxes and turns a click into a change of the team chat state,
// and how the scene is drawn to a PNG. Nodes are made by hand for the widget tests and read from
// missions in the store for the scene. A node's chat is optional, and a box without one stays
// inert. The settle hook and the palette are shared by the whole process, so both are put back
// after use.
OrgNode chartNode(const QString& name, const QString& role, std::optional<ChatID> open = std::nullopt)
{
    return {name, role, TeamAvatar::initialOf(name, Palette::member()), open};
}

// The render mode's settle time passes at once.
struct OrgChartSettle {
    // The length of the wait is ignored, but one pass of the event loop still runs, so pending
    // events are handled before the picture is taken.
    OrgChartSettle() { Snapshot::setSettleForTesting([](double) { QCoreApplication::processEvents(); }); }
    // Clearing the hook in the destructor also covers an ASSERT that leaves the test early.
    ~OrgChartSettle() { Snapshot::setSettleForTesting({}); }
};

// Goes the whole way through a file in the test home, so the PNG itself is what gets judged. Data
// that cannot be decoded gives a null image, which the callers' size checks then catch. The second
// name is for the copy kept to look at, so two tests can draw the same scene without sharing one.
QImage rendered(const QString& name, const QString& saved)
{
    const QString path = TestHome::path() + "/" + name + ".png";
    Rendering::write(name, path);
    const auto bytes = Files::contents(path);
    EXPECT_TRUE(bytes.hasValue()) << name.toStdString();
    QImage image = QImage::fromData(bytes.value(), "PNG");
    Render::save(image, saved);
    return image;
}

}  // namespace

TEST(OrgChart, ABoxWithAChatOpensItsProfileAndAnInertOneIgnoresTheClick)
{
    TeamChatState& state = TeamChat::state();
    // A known starting chat, so that a click which should do nothing can be told from one that
    // opens something.
    state.open(ChatID::mirel());
    OrgChart chart(state);
    chart.setNodes({chartNode("Lead", "orchestrator")},
                   {chartNode("hn", "worker · reads HN", ChatID::mission("mission-news")), chartNode("web", "worker")});
    Render::grab(&chart, QSize(308, chart.heightForWidth(308)));
    const QList<PeopleBox*> boxes = chart.boxes();
    ASSERT_EQ(boxes.size(), 3);
    // Each box stands where the layout says.
    const OrgLayout::Chart layout = chart.chartAt(308);
    // The layout works in fractions and the widgets in whole pixels. toAlignedRect() rounds
    // outwards: a span from 10.5 to 30.5 becomes 10 to 31, so no part of a box is lost.
    for (qsizetype i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->geometry(), layout.boxes[i].rect.toAlignedRect());
    EXPECT_EQ(boxes[0]->tint(), OrgLayout::Tint::lead);
    EXPECT_EQ(boxes[1]->toolTip(), "Open hn");
    EXPECT_EQ(boxes[2]->toolTip(), "web, worker");
    EXPECT_EQ(boxes[1]->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(boxes[2], Qt::LeftButton, {}, boxes[2]->rect().center());
    // The lead was made without a chat, so it is as inert as "web" despite its different tint.
    QTest::mouseClick(boxes[0], Qt::LeftButton, {}, boxes[0]->rect().center());
    EXPECT_EQ(state.selected(), ChatID::mirel());
    // The pane is checked as well as the chat, since opening a profile changes both.
    EXPECT_EQ(state.pane(), TeamChatState::Pane::thread);

    QTest::mouseClick(boxes[1], Qt::LeftButton, {}, boxes[1]->rect().center());
    EXPECT_EQ(state.selected(), ChatID::mission("mission-news"));
    EXPECT_EQ(state.pane(), TeamChatState::Pane::profile);

    // New nodes go into the boxes already made.
    chart.setNodes({chartNode("Lead", "orchestrator")}, {chartNode("a", "x"), chartNode("b", "y")});
    // Compares pointers: the same three widgets in the same order, now with other nodes in them.
    EXPECT_EQ(chart.boxes(), boxes);
    EXPECT_EQ(boxes[1]->toolTip(), "a, x");
    chart.setNodes({chartNode("Lead", "orchestrator")}, {});
    EXPECT_EQ(chart.boxes().size(), 1);
    // The list has shrunk to the lead, but the spare box is hidden and not deleted, so the old
    // pointer can still be asked.
    EXPECT_FALSE(boxes[1]->isVisibleTo(&chart));
}

TEST(OrgChart, ARoleTakesAtMostTwoLinesAndALongOneMakesTheBoxTaller)
{
    const QFont base = QApplication::font();
    // An empty role gives no lines at all, not one blank line.
    EXPECT_TRUE(PeopleBox::roleLines("", 120, base).isEmpty());
    EXPECT_EQ(PeopleBox::roleLines("worker", 120, base), QStringList{"worker"});
    const QString longRole = "worker · reads r/rust, r/cpp, HN “agents”, lobste.rs, news.ycombinator.com and more";
    const QStringList lines = PeopleBox::roleLines(longRole, 120, base);
    // Must stop the test on failure, because both lines are indexed below.
    ASSERT_EQ(lines.size(), 2);
    // Only the second line is cut, with an ellipsis; the first is an unchanged start of the role.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_TRUE(longRole.startsWith(lines[0]));

    const OrgNode shortNode = chartNode("hn", "worker");
    const OrgNode longNode = chartNode("hn", longRole);
    EXPECT_EQ(PeopleBox::heightFor(shortNode, 260, false, base), 42);
    EXPECT_GE(PeopleBox::heightFor(longNode, 120, false, base), PeopleBox::heightFor(shortNode, 120, false, base));
    // Narrow boxes wrap the role, wide ones need a single line.
    EXPECT_EQ(PeopleBox::roleLines(longRole, 2000, base).size(), 1);
    OrgChart chart(TeamChat::state());
    chart.setNodes({chartNode("Lead", "orchestrator")}, {longNode, longNode, longNode});
    // The layout's height may be a fraction and is rounded up: 153.2 would give 154, so the lowest
    // row is not clipped.
    EXPECT_EQ(chart.heightForWidth(308), int(std::ceil(chart.chartAt(308).height)));

    // A chain of three over a team on the rail, for a look in both appearances.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        OrgChart rail(TeamChat::state());
        rail.setNodes({chartNode("You", "asks"), chartNode("Mirel", "assistant"), chartNode("Lead", "orchestrator · reports to you")},
                      {chartNode("hn", "worker · reads HN"), longNode, chartNode("web", "worker · reads the web"), chartNode("zed", "")});
        Render::save(Render::grab(&rail, QSize(308, rail.heightForWidth(308))),
                     QString("OrgChart-rail-") + (dark ? "dark" : "light"));
    }
    QApplication::setPalette(Appearance::palette(false));
}

TEST(OrgChart, TheSceneDrawsTheFirstTeamOrTheLeadAlone)
{
    ChatData data;
    data.agent("chat");
    // Has no satellites, so the scene must pass over it and take "News". "Later" has a team too
    // but must not be drawn.
    data.mission("mission-solo", QJsonObject{{"title", "Solo"}});
    data.mission("mission-news",
                 QJsonObject{{"title", "News"},
                             {"satellites", QJsonArray{ChatData::satellite("hn", {{"sources", QJsonObject{{"hn", "AI"}}}}),
                                                       ChatData::satellite("rust", {{"sources", QJsonObject{{"reddit", QJsonArray{"rust"}}}}}),
                                                       ChatData::satellite("web")}}});
    data.mission("mission-z", QJsonObject{{"title", "Later"}, {"satellites", QJsonArray{ChatData::satellite("zed")}}});
    AgentStore& store = data.store();

    const QList<OrgNode> members = OrgChartScene::members(store);
    QStringList shown;
    for (const OrgNode& n : members) shown << n.name + " | " + n.role;
    // The role is worded from the sources: a search on HN is quoted, a subreddit gets its "r/",
    // and a satellite without sources reads the web.
    EXPECT_EQ(shown, (QStringList{"hn | worker · reads HN \u201CAI\u201D", "rust | worker · reads r/rust",
                                  "web | worker · reads the web"}));
    // colorOfAgent takes the names of the whole team besides the agent's own, so the expected
    // colours need the full list.
    const QStringList names{"hn", "rust", "web"};
    for (const OrgNode& n : members) {
        EXPECT_EQ(n.avatar, TeamAvatar::initialOf(n.name, Palette::colorOfAgent(n.name, names)));
        EXPECT_FALSE(n.open);
    }
    const OrgNode lead = OrgChartScene::leadNode();
    EXPECT_EQ(lead.name, "Lead");
    EXPECT_EQ(lead.role, "orchestrator · reports to you");
    EXPECT_EQ(lead.avatar, TeamAvatar::initial("L", Palette::lead()));

    // Must be in place before the first rendering, and it lasts to the end of the test.
    OrgChartSettle settle;
    QList<QImage> withTeam;
    for (const char* name : {"orgchart-team-light", "orgchart-team-dark"}) {
        const QImage image = rendered(name, QString("render-") + name);
        // Dividing by the pixel ratio compares logical sizes: 720 × 960 pixels at a ratio of 2
        // also count as 360 × 480.
        EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(360, 480)) << name;
        withTeam << image;
    }
    // The dark picture is darker than the light one at its corner, outside the card.
    EXPECT_LT(withTeam[1].pixelColor(2, 2).lightness(), withTeam[0].pixelColor(2, 2).lightness());
    // The dark scene was drawn last, so the light palette is set again for later tests.
    QApplication::setPalette(Appearance::palette(false));
}

TEST(OrgChart, WithoutATeamTheSceneDrawsTheLeadAlone)
{
    ChatData data;
    data.agent("chat");
    data.mission("mission-solo", QJsonObject{{"title", "Solo"}});
    EXPECT_TRUE(OrgChartScene::members(data.store()).isEmpty());

    OrgChartSettle settle;
    for (const char* name : {"orgchart-team-light", "orgchart-team-dark"}) {
        const QImage image = rendered(name, QString("render-") + name + "-lead-alone");
        // Stops here on a wrong size, since the fixed positions read below would then miss the
        // card.
        ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(360, 480)) << name;
        // A card of 348 × 110 (the chart's 70 and the padding) centred in the
        // frame, from (6, 185): the frame's ground above it, the card's colour at
        // its top, and the lead's box (80, 219, 200 × 42) tinted before its avatar.
        const qreal r = image.devicePixelRatio();
        // Takes logical positions and scales them to pixels: at a ratio of 2, (84, 240) reads
        // pixel (168, 480).
        const auto at = [&](int x, int y) { return image.pixelColor(int(x * r), int(y * r)); };
        const Palette::Tone tone = QString(name).endsWith("dark") ? Palette::Tone::dark : Palette::Tone::light;
        // The card runs from 185 to 185 + 110 = 295, so 180 lies 5 above it, 190 lies 5 inside and
        // 300 lies 5 below.
        EXPECT_EQ(at(180, 180), Palette::background(tone)) << name;
        EXPECT_EQ(at(180, 190), Palette::field(tone)) << name;
        EXPECT_EQ(at(180, 300), Palette::background(tone)) << name;
        // The box spans 80 to 280 across and 219 to 261 down, so x = 84 and x = 275 both fall just
        // inside its ends, clear of the avatar and the texts.
        EXPECT_NE(at(84, 240), Palette::field(tone)) << name;
        EXPECT_EQ(at(84, 240), at(275, 240)) << name;  // the same fill on both sides of the texts
    }
    QApplication::setPalette(Appearance::palette(false));
}
