// The fleet pane over a real data folder and the shared store: its toolbar,
// the empty chart, the layout menu, the hub's flags, and each layout's chart
// with its pop-overs kept in the hub's state, drawn offscreen.
#include "fleet/view/FleetPane.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "fleet/FleetKeys.h"
#include "fleet/ZoomScale.h"
#include "fleet/view/AgentInspector.h"
#include "fleet/view/ChartPopovers.h"
#include "fleet/view/FleetBoard.h"
#include "fleet/view/FleetOrg.h"
#include "fleet/view/FleetOutline.h"
#include "fleet/view/FleetRadial.h"
#include "fleet/view/FleetTable.h"
#include "fleet/view/FleetTeams.h"
#include "fleet/view/Lines.h"
#include "fleet/view/OrgBox.h"
#include "fleet/view/Zoomable.h"
#include "hub/HubState.h"
#include "hub/view/HubReadingPane.h"
#include "hub/view/MissionInfo.h"
#include "hub/view/MissionSlots.h"
#include "hubstate/HubPaneState.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Puts a fleet pane, on its own or inside the hub's reading pane, over a small fleet and drives it
// through clicks, menu actions, settings and hub state. The layout key in Defaults decides which
// chart is built; the hub's state holds the selection, the key of the inspected box and the flags
// that show or fill the chart. A click writes to that state, and a pop-over then opens from the
// event loop, so tests let events run before they look for one. Ages are measured from the fixed
// moment here.
const QDateTime nowFleetPane(QDate(2026, 3, 11), QTime(10, 0), Qt::LocalTime);

// Two missions of the Ops team, one of them with three members, and a lone watch.
void layFleet(ChatData& data)
{
    const QJsonArray team{ChatData::satellite("scout"), ChatData::satellite("writer"), ChatData::satellite("editor")};
    data.mission("mission-news", QJsonObject{{"title", "News desk"}, {"circle", "Ops"}, {"satellites", team}});
    data.mission("mission-ops", QJsonObject{{"title", "Ops review"}, {"circle", "Ops"}});
    // With no circle, the watch belongs to no team and stands as a group of its own in the teams
    // chart.
    data.mission("mission-watch", QJsonObject{{"title", "Price watch"}, {"kind", "watch"}});
    // The lead's run and the scout's pull are an hour apart, so their ages differ: the scout's box
    // says 3 hours at 10:00. The other two missions start without runs.
    data.run("mission-news", "20260311-080000").report("report");
    data.run("mission-news", "20260311-070000").report("pull").satellite("scout");
}

// The mission facts the hub hands down.
FleetPane::Facts hubFacts(AgentStore& store)
{
    // The store is captured by reference, so it has to outlive the panes that hold this function.
    return [&store](const Agent& agent) { return MissionSlots::info(agent, store, {}); };
}

// A pane on the hub's panes' state alone: the fleet needs no more of the hub.
struct Pane {
    // Declared before `pane`, which is given a reference to it: members are made in this order and
    // destroyed in reverse, so the state is there for as long as the pane is.
    HubPaneState state{&Defaults::shared()};
    FleetPane pane;

    explicit Pane(AgentStore& store, const QString& layout, QSize size = {960, 620})
        : Pane(store, layout, hubFacts(store), size)
    {
    }
    // The comma expression stores the layout key before the pane is constructed and then yields
    // `store` as the argument. The pane so starts in the wanted layout instead of being switched
    // to it afterwards.
    Pane(AgentStore& store, const QString& layout, FleetPane::Facts facts, QSize size = {960, 620})
        : pane((Defaults::shared().set(FleetLayout::key, layout), store), state, Defaults::shared(), std::move(facts))
    {
        pane.setAttribute(Qt::WA_DontShowOnScreen, true);
        pane.resize(size);
        pane.show();
        settle();
    }
    // Handling one batch of events can post more, such as a new layout request from a widget that
    // was just resized. Three rounds let sizes, visibility and late openings come to rest before a
    // test reads them.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }
    // Doubles as a check of which layout is showing. A chart of another type records a failure but
    // does not stop the test, so callers that go on to use the pointer assert it first.
    template <typename Chart>
    Chart* chart() const
    {
        auto* c = dynamic_cast<Chart*>(pane.chart());
        EXPECT_TRUE(c) << "layout " << pane.layout().rawValue().toStdString();
        return c;
    }
    void look(const QString& name) { Render::save(Render::grab(&pane, pane.size(), 2), name); }
};

// The pop-over open now and what it holds.
template <typename Content>
Content* popoverOf(ChartPopovers& pops)
{
    // Opening happens from the event loop, so this waits up to two seconds. The result is null if
    // nothing opened in that time or if the pop-over holds another kind of content.
    if (!QTest::qWaitFor([&] { return pops.open() && pops.open()->isVisible(); }, 2000)) return nullptr;
    return pops.open()->findChild<Content*>();
}

}  // namespace

TEST(FleetPane, NoMissionShowsOnlyTheToolbarAndTheEmptyText)
{
    Features::set(Feature::missions, true);
    ChatData data;
    // With no missions there is no chart at all, whichever of these layouts is stored; the empty
    // text takes its place.
    for (const QString& layout : {QString("outline"), QString("org"), QString("table")}) {
        Pane p(data.store(), layout);
        EXPECT_EQ(p.pane.chart(), nullptr);
        EXPECT_TRUE(p.pane.emptyLabel()->isVisible());
        EXPECT_EQ(p.pane.emptyLabel()->text(), "Nothing in flight. New mission to launch one.");
        EXPECT_EQ(p.pane.flight(), "How's teamwork? Nothing up");
        EXPECT_EQ(p.pane.flightLabel()->toolTip(), "How's teamwork? Nothing up");
        EXPECT_FALSE(p.pane.meetingMenu()->isVisible());
    }
}

TEST(FleetPane, ToolbarMenusAndTheHubsFlags)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    Pane p(data.store(), "pie");
    // A text that names no layout shows the outline.
    EXPECT_EQ(p.pane.layoutMenu()->text(), "Outline");
    EXPECT_TRUE(p.chart<FleetOutline>());
    // The watch is counted in both numbers: it is one of the three missions up and also the one
    // watching.
    EXPECT_EQ(p.pane.flight(), "How's teamwork? 3 up · 1 watching");
    EXPECT_EQ(p.pane.layoutMenu()->toolTip(), "How to lay the fleet out");

    // The layout menu writes the key, and the chart follows.
    const QList<QAction*> layouts = p.pane.layoutMenu()->menu()->actions();
    // The order matters, because an entry is triggered by its index further down. Titles are not
    // the stored names: "Org by team" is stored as "teams".
    QStringList titles;
    for (QAction* a : layouts) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Outline", "Cards", "People", "Org by team", "Radial", "Table"}));
    layouts.at(3)->trigger();
    EXPECT_EQ(Defaults::shared().get(FleetLayout::key), "teams");
    EXPECT_EQ(p.pane.layoutMenu()->text(), "Org by team");
    EXPECT_TRUE(p.chart<FleetTeams>());

    // The meeting menu lists the teams, then who's in the room.
    ASSERT_TRUE(p.pane.meetingMenu()->isVisibleTo(&p.pane));
    QMenu* meeting = p.pane.meetingMenu()->menu();
    // Sent by hand in place of opening the menu, so that whatever is tied to its opening has run
    // before the items are read.
    Q_EMIT meeting->aboutToShow();
    QStringList items;
    // The separator is an action too and takes an index, which is why the last entry is triggered
    // as number 2.
    for (QAction* a : meeting->actions()) items << (a->isSeparator() ? "—" : a->text());
    EXPECT_EQ(items, (QStringList{"Team: Ops…", "—", "Pick who's in the room…"}));
    meeting->actions().at(0)->trigger();
    ASSERT_TRUE(p.state.meetingSetup());
    // A team's entry fills in its name; the entry for picking people leaves the team empty.
    EXPECT_EQ(p.state.meetingSetup()->team, "Ops");
    meeting->actions().at(2)->trigger();
    EXPECT_EQ(p.state.meetingSetup()->team, "");

    // Fill, then hide turns off both flags.
    p.state.setShowChart(true);
    EXPECT_EQ(p.pane.fillButton()->toolTip(), "Fill the window with the chart");
    p.pane.fillButton()->click();
    EXPECT_TRUE(p.state.chartFull());
    EXPECT_EQ(p.pane.fillButton()->toolTip(), "Back to the chart beside your reading");
    p.pane.hideButton()->click();
    EXPECT_FALSE(p.state.chartFull());
    EXPECT_FALSE(p.state.showChart());
    // The switch is also written to the settings, not only held in the hub's state.
    EXPECT_EQ(Defaults::shared().get(HubSettings::chart), false);
}

// Follows the link between pop-over and hub in both directions: a click writes the inspected key
// and the pop-over opens from it, and closing the pop-over clears the key.
TEST(FleetPane, PeopleChartPopOversFollowTheHub)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    AgentStore& store = data.store();
    Pane p(store, "org");
    FleetOrg* org = p.chart<FleetOrg>();
    ASSERT_TRUE(org);
    // Three columns with two gaps of 20, 764 in all. The column of three members is 404 wide:
    // three boxes of 128 with two gaps of 10. A mission without members takes 160.
    EXPECT_EQ(org->total(), 404 + 160 + 160 + 2 * 20);
    EXPECT_EQ(org->tallest(), 2 * 56 + 2 * 30 + 30 + 50);
    // A mission without members has no one to lead, so its box is titled "agent" and not "lead".
    EXPECT_EQ(org->lead("mission-ops")->look().title, "agent");
    EXPECT_EQ(org->lead("mission-news")->look().title, "lead");
    EXPECT_EQ(org->lead("mission-news")->look().subtitle, "News desk");
    EXPECT_EQ(org->member("mission-news/scout")->look().subtitle, "last 3 hours ago");
    EXPECT_TRUE(org->top()->renamable());
    EXPECT_EQ(org->top()->width(), 300);
    EXPECT_EQ(org->topLines()->to().size(), 3);
    // The middles of the three member boxes: 64 is half of 128, and each next one is 128 + 10
    // further on.
    EXPECT_EQ(org->memberLines("mission-news")->to(), (QList<double>{64, 202, 340}));
    EXPECT_FALSE(org->memberLines("mission-ops"));

    // A lead's click selects its mission and opens the lead's inspector.
    p.state.setChartFull(true);
    // The chart fills the window beforehand so that the click has something to undo: selecting a
    // mission must bring back the page beside the chart.
    Q_EMIT org->lead("mission-news")->clicked();
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-news"));
    EXPECT_FALSE(p.state.chartFull());
    EXPECT_EQ(p.state.inspect(), FleetKeys::orgLead("mission-news"));
    // The key is made of the chart's prefix, the mission, a slash and the member's name; for the
    // lead the name is empty.
    EXPECT_EQ(p.state.inspect(), "chart:mission-news/");
    AgentInspector* lead = popoverOf<AgentInspector>(org->popovers());
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->agent().name, "mission-news");
    EXPECT_TRUE(org->lead("mission-news")->look().focused);
    EXPECT_TRUE(org->shows("chart:mission-news/"));
    p.look("fleet-org-open");

    // A member's click opens only its own, leaving the selection.
    p.state.setSelection(HubSelection::mission("mission-watch"));
    // The selection was first moved to a mission other than the scout's own, so a member's click
    // that selected would be noticed.
    Q_EMIT org->member("mission-news/scout")->clicked();
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-watch"));
    EXPECT_EQ(p.state.inspect(), "chart:mission-news/scout");
    ASSERT_TRUE(popoverOf<AgentInspector>(org->popovers()));
    EXPECT_EQ(org->popovers().openKey(), "chart:mission-news/scout");
    // Kept to compare identity later: a pop-over that closed and opened again would be another
    // object or leave the first one hidden.
    Popover* open = org->popovers().open();

    // It stays through a store refresh, a zoom change and the chart filling the window.
    data.run("mission-ops", "20260311-090000").report("report");
    store.refresh();
    // The run count is the sign that the refresh has arrived, going from none to 1. The subtitle
    // is the mission's title and was the same before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return org->lead("mission-ops")->look().subtitle == "Ops review" && store.runs().value("mission-ops").size() == 1; }, 5000));
    Pane::settle();
    // Written to the settings, not to the chart, which is expected to follow the key. It is
    // removed at the end because the settings are shared with the other tests.
    Defaults::shared().set(ZoomScale::orgKey, 1.5);
    p.state.setChartFull(true);
    Pane::settle();
    EXPECT_EQ(org->popovers().open(), open);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(p.pane.chart(), org) << "the chart is not made again";

    // Closing it clears the hub's key; setting the switch true does nothing.
    open->close();
    // Checked without waiting: the key is cleared during close() itself.
    EXPECT_EQ(p.state.inspect(), std::nullopt);
    org->setShows("chart:mission-news/scout", true);
    EXPECT_EQ(p.state.inspect(), std::nullopt);
    Defaults::shared().remove(ZoomScale::orgKey);
}

TEST(FleetPane, TeamsChartBoxesAndThePopOverThatMoves)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    Pane p(data.store(), "teams");
    FleetTeams* teams = p.chart<FleetTeams>();
    ASSERT_TRUE(teams);
    QStringList groups;
    for (const FleetTeams::Group& g : teams->groups()) groups << g.id;
    // Missions that share a circle form one group, keyed by "team:" and its name. A mission
    // without one is a group under its own name.
    EXPECT_EQ(groups, (QStringList{"team:Ops", "mission-watch"}));
    // Member boxes are 130 wide with gaps of 10, so three take 3 * 130 + 2 * 10 = 410, and 24
    // around them makes 434. A lone lead takes 130 + 24 = 154.
    EXPECT_EQ(teams->missionBox("mission-news").width(), 434);
    EXPECT_EQ(teams->missionBox("mission-ops").width(), 154);
    // The same 24 around the group and a gap of 18 between its two missions give 630.
    EXPECT_EQ(teams->groupBox("team:Ops").width(), 24 + 434 + 18 + 154);
    EXPECT_EQ(teams->memberLines("mission-news")->to(), (QList<double>{65, 205, 345}));
    // The line starts from the middle of the 410 that the members take up.
    EXPECT_EQ(teams->memberLines("mission-news")->from(), 205);
    EXPECT_EQ(teams->zoomable()->chartSize().height(), 366);

    // The heading selects its mission and shows its facts.
    QTest::mouseClick(teams->heading("mission-ops"), Qt::LeftButton);
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-ops"));
    // This chart has three kinds of keys: ":mission" for the heading, ":lead" for the lead's box,
    // and a slash with the name for a member. They keep the heading and the lead of one mission
    // apart.
    EXPECT_EQ(p.state.inspect(), "teams:mission-ops:mission");
    MissionInfo* info = popoverOf<MissionInfo>(teams->popovers());
    ASSERT_TRUE(info);
    // The facts from hubFacts() come without a way to edit, so the card offers no button for it.
    EXPECT_FALSE(info->editButton());
    EXPECT_EQ(teams->lead("mission-ops")->look().focused, true);
    p.look("fleet-teams-open");

    // Another mission's lead: the single pop-over moves there, the selection stays.
    QTest::mouseClick(teams->lead("mission-news"), Qt::LeftButton);
    EXPECT_EQ(p.state.inspect(), "teams:mission-news:lead");
    AgentInspector* lead = popoverOf<AgentInspector>(teams->popovers());
    ASSERT_TRUE(lead);
    EXPECT_EQ(teams->popovers().openKey(), "teams:mission-news:lead");
    // In the people chart a lead's click selects its mission; here only the heading does, and the
    // lead's click just inspects.
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-ops"));
    QTest::mouseClick(teams->member("mission-news/writer"), Qt::LeftButton);
    EXPECT_EQ(p.state.inspect(), "teams:mission-news/writer");
    ASSERT_TRUE(popoverOf<AgentInspector>(teams->popovers()));
    EXPECT_EQ(teams->popovers().openKey(), "teams:mission-news/writer");

    // Another pop-over of the hub takes the key: this one closes.
    p.state.setInspect(QString("somewhere else"));
    // No waiting here either: a foreign key closes the pop-over at once, while opening one takes
    // the event loop.
    EXPECT_FALSE(teams->popovers().open());
}

TEST(FleetPane, WithoutFactsAMissionHeadingSelectsAndOpensNothing)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    // An empty function in place of the hub's facts: the chart has to check for it before it fills
    // a mission's pop-over.
    Pane p(data.store(), "teams", FleetPane::Facts());
    FleetTeams* teams = p.chart<FleetTeams>();
    ASSERT_TRUE(teams);
    QTest::mouseClick(teams->heading("mission-ops"), Qt::LeftButton);
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-ops"));
    // The key is written all the same. It is only the pop-over that has nothing to show.
    EXPECT_EQ(p.state.inspect(), "teams:mission-ops:mission");
    Pane::settle();  // the pop-over would open from the event loop
    EXPECT_FALSE(teams->popovers().open());
    // The boxes' own pop-overs still open.
    QTest::mouseClick(teams->lead("mission-news"), Qt::LeftButton);
    EXPECT_TRUE(popoverOf<AgentInspector>(teams->popovers()));
    p.state.setInspect(std::nullopt);
    EXPECT_FALSE(teams->popovers().open());
}

// Closing a pane with a pop-over open: the pop-over clears the inspected box as
// it goes, and the pane, half gone by then, must not be told (the sanitizers
// stop the program if it is).
TEST(FleetPane, APaneClosedWithAPopOverOpenGoesQuietly)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    // Kept apart from the pane, and declared before it, instead of using the Pane helper: the
    // state must still exist after the pane is destroyed so that the last check can read it.
    HubPaneState state{&Defaults::shared()};
    Defaults::shared().set(FleetLayout::key, QString("teams"));
    auto pane = std::make_unique<FleetPane>(data.store(), state, Defaults::shared(), hubFacts(data.store()));
    pane->setAttribute(Qt::WA_DontShowOnScreen, true);
    pane->resize(960, 620);
    pane->show();
    Pane::settle();
    auto* teams = dynamic_cast<FleetTeams*>(pane->chart());
    ASSERT_TRUE(teams);
    QTest::mouseClick(teams->lead("mission-news"), Qt::LeftButton);
    Pane::settle();
    ASSERT_TRUE(teams->popovers().open());
    ASSERT_TRUE(state.inspect());
    // Destroys the pane, its chart and the open pop-over in one go. The state can still signal a
    // change in the middle of this, and that is the moment under test.
    pane.reset();
    EXPECT_EQ(state.inspect(), std::nullopt);
}

// Goes through four layouts on one pane. The selection lives in the hub's state, so what is
// clicked in one chart is the starting focus of the next, and the order of the sections matters.
TEST(FleetPane, RadialTableCardsAndOutline)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    AgentStore& store = data.store();
    Pane p(store, "radial");
    p.state.setSelection(HubSelection::mission("mission-news"));
    FleetRadial* radial = p.chart<FleetRadial>();
    ASSERT_TRUE(radial);
    EXPECT_EQ(radial->zoomable()->chartSize(), QSizeF(960, 680));
    // The first mission straight above the centre, at 204.
    const QPointF top = QRectF(radial->card("mission-news")->geometry()).center();
    // The chart is 960 by 680, so its centre is at (480, 340), and 340 - 204 = 136. The tolerance
    // of 1 covers rounding to whole pixels.
    EXPECT_NEAR(top.x(), 480, 1);
    EXPECT_NEAR(top.y(), 136, 1);
    QTest::mouseClick(radial->card("mission-watch"), Qt::LeftButton);
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-watch"));
    p.look("fleet-radial");

    // Setting the key is enough: the pane swaps its chart during the call, so the new one can be
    // asked for on the next line.
    Defaults::shared().set(FleetLayout::key, QString("table"));
    FleetTable* table = p.chart<FleetTable>();
    ASSERT_TRUE(table);
    const FleetTableModel* model = table->model();
    EXPECT_EQ(model->rowCount(), 3);
    QStringList heads;
    for (int c = 0; c < model->columnCount(); ++c) heads << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(heads, (QStringList{"Mission", "Kind", "Sources", "Schedule", "Last", "Next", "Status"}));
    EXPECT_EQ(table->table()->columnWidth(1), 60);
    // The schedule column is 130 wide unless a schedule needs more: none is cut.
    EXPECT_GE(table->table()->columnWidth(3), 130);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString schedule = model->data(model->index(row, 3), Qt::DisplayRole).toString();
        EXPECT_LE(table->table()->fontMetrics().horizontalAdvance(schedule) + 12, table->table()->columnWidth(3))
            << schedule.toStdString();
    }
    EXPECT_EQ(table->table()->columnWidth(6), 70);
    // Bold type in the title column marks the selected mission. The rows are news, ops and watch,
    // so row 2 is the one clicked in the radial chart.
    auto bold = [&](int row) { return model->data(model->index(row, 0), Qt::FontRole).value<QFont>().bold(); };
    EXPECT_FALSE(bold(0));
    EXPECT_TRUE(bold(2)) << "the watch is shown";
    EXPECT_EQ(model->data(model->index(0, 2), Qt::DisplayRole).toString(), "lead + 3 agents");
    // The table's signal is sent directly with a chosen cell: row 1, title column.
    Q_EMIT table->table()->clicked(model->index(1, 0));
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-ops"));
    // Another row on purpose: if the column were ignored, this would select mission-news.
    Q_EMIT table->table()->clicked(model->index(0, 3));
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-ops")) << "only the title opens";
    EXPECT_TRUE(bold(1));

    Defaults::shared().set(FleetLayout::key, QString("board"));
    FleetBoard* board = p.chart<FleetBoard>();
    ASSERT_TRUE(board);
    // The cards get their sizes from the layout, which has not run yet for a chart just made.
    Pane::settle();
    ASSERT_EQ(board->cards().size(), 3);
    for (QWidget* card : board->cards()) {
        EXPECT_EQ(card->height(), 130);
        EXPECT_GE(card->width(), 220);
    }
    // A column needs at least 220, with 12 between columns and 14 at both sides. Four take 28 + 4
    // * 220 + 3 * 12 = 944, which fits in 960; five would need 1176. Two need exactly 480, so a
    // width of 479 gives one and 480 gives two.
    EXPECT_EQ(FleetBoard::columns(960), 4);
    EXPECT_EQ(FleetBoard::columns(14 + 220 + 12 + 219 + 14), 1);
    EXPECT_EQ(FleetBoard::columns(300), 1);
    EXPECT_EQ(FleetBoard::columns(14 + 220 + 12 + 220 + 14), 2);
    QTest::mouseClick(board->cards().at(0), Qt::LeftButton);
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-news"));
    p.look("fleet-board");

    Defaults::shared().set(FleetLayout::key, QString("outline"));
    FleetOutline* outline = p.chart<FleetOutline>();
    ASSERT_TRUE(outline);
    Pane::settle();
    OutlineRow* news = outline->row("mission-news");
    ASSERT_TRUE(news);
    // The focus comes from the card clicked on the board, through the hub's selection.
    EXPECT_TRUE(news->focused());
    EXPECT_FALSE(outline->row("mission-ops")->focused());
    EXPECT_TRUE(news->isWide());
    // Member rows exist while their mission is folded, only hidden, so they can be looked up
    // before it is opened.
    EXPECT_FALSE(outline->row("mission-news/scout")->isVisible());
    outline->setOpen("mission-news", true);
    Pane::settle();
    EXPECT_TRUE(outline->row("mission-news/scout")->isVisible());
    // A click on a member row does nothing; on a mission row it opens it.
    Q_EMIT outline->row("mission-news/scout")->clicked();
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-news"));
    Q_EMIT outline->row("mission-watch")->clicked();
    EXPECT_EQ(p.state.selection(), HubSelection::mission("mission-watch"));
    // Narrow: the second line holds the rest.
    p.pane.resize(260, 620);
    Pane::settle();
    EXPECT_FALSE(news->isWide());
    // At a width of 2000 a row needs no second line, so this compares the narrow mission row with
    // the height of a single line.
    EXPECT_GT(news->height(), outline->row("mission-news/scout")->heightForWidth(2000));
    p.look("fleet-outline-narrow");
}

TEST(FleetPane, InTheHubBesideThePageOrAlone)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    AgentStore& store = data.store();
    // What "--fleet board" leaves: the layout stored and the chart switched on.
    Defaults::shared().set(FleetLayout::key, QString("board"));
    // The full hub state this time, since the reading pane needs more than the part the fleet pane
    // uses.
    HubState state(&Defaults::shared());
    state.setShowChart(true);
    state.setSelection(HubSelection::mission("mission-ops"));
    HubReadingPane reading(store, state, People::shared());
    reading.setAttribute(Qt::WA_DontShowOnScreen, true);
    reading.resize(1200, 700);
    reading.show();
    Pane::settle();
    auto* pane = qobject_cast<FleetPane*>(reading.chart());
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(reading.page()->isVisible()) << "beside the page";
    auto* board = dynamic_cast<FleetBoard*>(pane->chart());
    ASSERT_TRUE(board);
    // The selection was made before the chart existed, so a new chart must take its focus from the
    // state and not wait for a change.
    EXPECT_EQ(board->focus(), "mission-ops");

    // Full window, then a click on a card: back beside the page, on that mission.
    pane->fillButton()->click();
    Pane::settle();
    EXPECT_FALSE(reading.page()->isVisible());
    QTest::mouseClick(board->cards().at(0), Qt::LeftButton);
    Pane::settle();
    // Clicking a card turns the full window off as well as selecting, otherwise the chosen
    // mission's page would stay covered.
    EXPECT_FALSE(state.chartFull());
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-news"));
    EXPECT_TRUE(reading.page()->isVisible());
    // Filling the window and coming back only rearranges the panes; the chart stays the same
    // object.
    EXPECT_EQ(pane->chart(), board);
    Render::save(Render::grab(&reading, reading.size(), 1), "fleet-in-hub");
}

// Once shown, the chart put away behind the page reads nothing at the store's
// publications or the hub's tick; shown again, it is read once, and up to date.
TEST(FleetPane, HiddenBesideThePageItIsReadOnceWhenShownAgain)
{
    FakeClock clock(nowFleetPane);
    Features::set(Feature::missions, true);
    ChatData data;
    layFleet(data);
    AgentStore& store = data.store();
    Defaults::shared().set(FleetLayout::key, QString("board"));
    HubState state(&Defaults::shared());
    state.setShowChart(true);
    HubReadingPane reading(store, state, People::shared());
    reading.setAttribute(Qt::WA_DontShowOnScreen, true);
    reading.resize(1200, 700);
    reading.show();
    Pane::settle();
    auto* pane = qobject_cast<FleetPane*>(reading.chart());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->isVisible());

    state.setShowChart(false);
    Pane::settle();
    ASSERT_FALSE(pane->isVisible());
    // Read after the hiding has settled, so that work caused by the hiding itself is not counted.
    const int builds = pane->builds();
    // This and the steps up to the layout key are all things a visible chart follows: a new
    // mission, a new run, the hub's tick, the selection and the layout. None of them may cause a
    // build while the chart is hidden.
    data.mission("mission-late", QJsonObject{{"title", "Late arrival"}});
    data.run("mission-news", "20260311-090000").report("report");
    // Called for its effect, with the result unused: the store takes in the mission and the run
    // just written.
    data.store();
    state.raiseTick();
    state.setSelection(HubSelection::mission("mission-ops"));
    Defaults::shared().set(FleetLayout::key, QString("outline"));
    Pane::settle();
    EXPECT_EQ(pane->builds(), builds) << "read while hidden";

    state.setShowChart(true);
    Pane::settle();
    // One build covers all the changes made in the meantime, not one build for each of them.
    EXPECT_EQ(pane->builds(), builds + 1);
    // The layout changed while the board was hidden, so the chart that comes back is already an
    // outline.
    auto* outline = dynamic_cast<FleetOutline*>(pane->chart());
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->row("mission-late"));
    EXPECT_EQ(outline->focus(), "mission-ops");
    // The toolbar's text has caught up along with the chart.
    EXPECT_EQ(pane->flightLabel()->toolTip(), pane->flight());
    // The same tick that was ignored while hidden now costs exactly one build, and without
    // settling first.
    state.raiseTick();
    EXPECT_EQ(pane->builds(), builds + 2) << "shown, it follows at once";
}
