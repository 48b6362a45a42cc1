// Both rosters and the about panel drawn offscreen over real folders: the
// mission page's circles, add menu and agent inspector with Edit into the agent
// editor; the form's tiles and add menu; the panel's rows and buttons.
#include "agents/People.h"
#include "app/Appearance.h"
#include "app/Features.h"
#include "agents/ModelChoices.h"
#include "fleet/view/AgentInspector.h"
#include "fleet/view/PopUp.h"
#include "hub/HubState.h"
#include "missions/view/DraftRoster.h"
#include "hub/view/HubView.h"
#include "missions/view/LeadStar.h"
#include "missions/view/MissionForm.h"
#include "hub/view/MissionInfo.h"
#include "hub/view/MissionPane.h"
#include "hub/view/MissionRosterView.h"
#include "hub/view/MissionTags.h"
#include "missions/view/RosterAddTile.h"
#include "missions/view/RosterCircle.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixed local time handed to the fake clock in each test. The run stamped 20260308-080000 in the
// panel test falls on the day before it.
const QDateTime nowRosters(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime);

// Writes three people in the order the add menus are expected to list them: Ada, Bo, Cy. Cy has no
// colour on purpose of nothing else here, so only the names and ids matter to the assertions.
void layPeople(ChatData& data)
{
    data.person("ada", DataFolder::personObject("ada", "Ada", {{"color", "orange"}}))
        .person("bo", DataFolder::personObject("bo", "Bo", {{"color", "teal"}}))
        .person("cy", DataFolder::personObject("cy", "Cy"));
}

// Flattens a menu to its texts so a whole menu can be compared in one assertion. A separator
// becomes a dash, which keeps its position part of the check.
QStringList items(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("—") : a->text());
    return out;
}

// Saves the widget twice, as it stands and under the dark palette with "-dark" added to the name.
// The palette belongs to the whole application, so the previous one is put back at the end;
// otherwise later renders in the same process would come out dark.
void renderBoth(QWidget* w, const QSize& size, const QString& name)
{
    Render::save(Render::grab(w, size), name);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(w, size), name + "-dark");
    QApplication::setPalette(before);
}

}  // namespace

// Walks one saved mission through the full hub: the circles and add menu first, then a person
// circle, a member circle with its inspector, and last the hand-over to the agent editor. The
// steps share one state object, so each part resets the selection or the agent edit before the
// next begins.
TEST(MissionRosterView, TheTeamsCirclesMenuAndAgentInspector)
{
    FakeClock clock(nowRosters);
    EngineRoot engine;
    ChatData data;
    layPeople(data);
    // The two seats differ in kind: "Bo" is linked to a person by id, while "scout" exists only
    // inside the mission. That difference decides what a click on the circle opens.
    const QJsonArray seats{ChatData::satellite("Bo", {{"person", "bo"}, {"sources", QJsonObject{{"hn", "agents"}}}}),
                           ChatData::satellite("scout", {{"sources", QJsonObject{{"reddit", QJsonArray{"rust"}}}}})};
    data.mission("mission-r", QJsonObject{{"title", "Research desk"}, {"lead", "ada"}, {"kind", "watch"},
                                          {"circle", "Research"}, {"satellites", seats}});
    // The switch goes into the shared defaults, not the settings file given to the state. It is
    // set before the view is built, so the circles come up with their notes and at the width of 84
    // checked below.
    Defaults::shared().setBool("roster.notes", true);
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults settings(dir.filePath("s.json"));
    // The state is given a pointer to the settings, so the settings must be declared first. Locals
    // are destroyed in reverse order, which lets them outlive the state.
    HubState state(&settings);
    state.setSelection(HubSelection::mission("mission-r"));
    HubView view(store, state, People::shared());
    // Qt lays the view out and treats it as shown, but no window appears on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen, true);
    view.resize(1000, 600);
    view.show();
    QApplication::processEvents();
    auto* roster = view.findChild<MissionRosterView*>();
    ASSERT_TRUE(roster);
    const QList<RosterCircle*> circles = roster->circles();
    // The lead has a circle of its own in front of the satellites: Ada, then Bo and scout, which
    // makes three.
    ASSERT_EQ(circles.size(), 3);
    EXPECT_EQ(circles[0]->face().name, "Ada");
    EXPECT_TRUE(circles[0]->star()->isVisibleTo(circles[0]));
    EXPECT_EQ(circles[0]->noteLabel()->text(), "lead · writes the report");
    EXPECT_TRUE(circles[0]->noteLabel()->isVisibleTo(circles[0]));
    EXPECT_EQ(circles[0]->width(), 84);
    EXPECT_FALSE(circles[1]->star()->isVisibleTo(circles[1]));
    EXPECT_EQ(circles[2]->face().name, "scout");
    EXPECT_EQ(circles[2]->toolTip(), "r/rust");
    EXPECT_EQ(roster->addTile()->width(), 60);
    // Ada leads and Bo already has a seat, so Cy is the only person left to add.
    EXPECT_EQ(items(roster->addTile()->filledMenu()), (QStringList{"Cy", "—", "New Agent…"}));
    auto* tags = view.findChild<MissionTags*>();
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->kindChip()->text(), "Watch");
    EXPECT_EQ(tags->teamChip()->text(), "Research");

    renderBoth(&view, QSize(1000, 420), "MissionRoster-team");

    // A person circle opens the person's page.
    circles[1]->click();
    EXPECT_EQ(state.selection(), HubSelection::person("bo"));
    // The click moved the hub to Bo's page. The mission is selected again and the roster looked up
    // afresh, because the earlier pointer may belong to a page that is gone.
    state.setSelection(HubSelection::mission("mission-r"));
    QApplication::processEvents();
    roster = view.findChild<MissionRosterView*>();
    ASSERT_TRUE(roster);

    // A member circle opens its inspector; Edit hands over to the agent editor.
    roster->circles()[2]->click();
    // The key is the mission id, a slash and the seat's name. The popover is looked up only after
    // the event loop has run.
    EXPECT_EQ(state.inspect(), std::optional<QString>("mission-r/scout"));
    QApplication::processEvents();
    ASSERT_TRUE(roster->popover());
    auto* card = roster->popover()->findChild<AgentInspector*>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->value("Reads")->text(), "r/rust");
    ASSERT_TRUE(card->editButton());
    Render::save(roster->popover()->grab().toImage(), "MissionRoster-card");
    // A model picked on the card is saved as Edit closes it, and the editor starts from it.
    const QList<ModelChoices::Row> models = ModelChoices::options();
    // The picker's actions follow the order of the options, so the position of "opus" in the list
    // is also the position of its action.
    for (int i = 0; i < models.size(); ++i)
        if (models.at(i).first == "opus") card->modelPicker()->menu()->actions().at(i)->trigger();
    EXPECT_EQ(card->modelPicker()->value(), "opus");
    card->editButton()->click();
    // The file's satellites leave out the lead, so scout is at 1 here. The editor's index below
    // counts the lead as 0 and Bo as 1, which puts the same agent at 2.
    EXPECT_EQ(Mission::read(data.agentDir("mission-r") + "/mission.json")->satellites->at(1).model, "opus");
    EXPECT_FALSE(state.inspect());
    ASSERT_TRUE(state.agentEdit());
    EXPECT_EQ(state.agentEdit()->mission, "mission-r");
    EXPECT_EQ(state.agentEdit()->index, 2);
    EXPECT_EQ(state.agentEdit()->initial->name, "scout");
    EXPECT_EQ(state.agentEdit()->initial->model, "opus");
    QApplication::processEvents();
    EXPECT_FALSE(roster->popover());
    state.setAgentEdit(std::nullopt);
    QApplication::processEvents();

    // "New Agent…" asks for a new agent of the saved mission.
    QMenu* menu = roster->addTile()->filledMenu();
    // The last entry is "New Agent…". The edit it starts names the mission but has no index, which
    // is what tells a new agent from an existing one.
    menu->actions().last()->trigger();
    ASSERT_TRUE(state.agentEdit());
    EXPECT_EQ(state.agentEdit()->index, std::nullopt);
    EXPECT_EQ(state.agentEdit()->mission, "mission-r");
    state.setAgentEdit(std::nullopt);
    view.close();
    QApplication::processEvents();
    EXPECT_TRUE(engine.waitUntilDone());
}

// Without a lead the roster still draws a first circle in that place, so one satellite gives two
// circles. The roster is built alone here, outside the hub view.
TEST(MissionRosterView, NobodyYetOffersNoEditOnATeam)
{
    FakeClock clock(nowRosters);
    EngineRoot engine;
    ChatData data;
    data.mission("mission-n", QJsonObject{{"title", "No lead"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults settings(dir.filePath("s.json"));
    HubState state(&settings);
    MissionRosterView roster("mission-n", store, state, People::shared(), false);
    roster.setAttribute(Qt::WA_DontShowOnScreen, true);
    roster.show();
    ASSERT_EQ(roster.circles().size(), 2);
    EXPECT_EQ(roster.circles()[0]->face().name, "nobody yet");
    EXPECT_EQ(roster.circles()[0]->width(), 60);
    EXPECT_FALSE(roster.circles()[0]->noteLabel()->isVisibleTo(roster.circles()[0]));
    EXPECT_EQ(roster.circles()[0]->toolTip(), "add an agent with +");
    roster.circles()[0]->click();
    QApplication::processEvents();
    ASSERT_TRUE(roster.popover());
    // The card opens for the empty lead place as well, but there is no agent behind it to edit.
    EXPECT_FALSE(roster.popover()->findChild<AgentInspector*>()->editButton());
    // Another circle's card takes its place.
    roster.circles()[1]->click();
    // The swap of cards gets two rounds of the event loop before the new one is looked up.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(roster.popover());
    EXPECT_EQ(roster.popoverKey(), "mission-n/scout");
    EXPECT_TRUE(roster.popover()->findChild<AgentInspector*>()->editButton());
    // Closing the popover also clears the inspected agent in the state. In the hub test the link
    // runs the other way: clearing the state closes the popover.
    roster.popover()->close();
    QApplication::processEvents();
    EXPECT_FALSE(state.inspect());
    EXPECT_TRUE(engine.waitUntilDone());
}

// Runs the form's roster on an unsaved draft. Clicks and menu picks change the draft held by the
// state, and the circles are then read back to see that they followed.
TEST(DraftRoster, TilesOpenTheEditorAndTheMenuAddsPeople)
{
    FakeClock clock(nowRosters);
    EngineRoot engine;
    ChatData data;
    layPeople(data);
    AgentStore& store = data.store();
    Features::set(Feature::missions, true);
    QTemporaryDir dir;
    Defaults settings(dir.filePath("s.json"));
    HubState state(&settings);
    // The model comes from the state, not from a form, so both forms built below work on the same
    // one.
    MissionFormModel& model = state.missionForm(store, People::shared());
    MissionDraft draft;
    MissionDraft::Satellite lead;
    lead.name = "Lead";
    lead.reddit = "ClaudeAI, LocalLLaMA";
    lead.hn = "agents";
    lead.web = "M5 price";
    MissionDraft::Satellite blank;
    // In a draft the lead is simply the first satellite. The second is left blank to get the "new
    // agent" tile.
    draft.satellites = {lead, blank};
    state.setDraft(draft);
    {
        MissionForm form(model, nullptr, &state);
        form.setAttribute(Qt::WA_DontShowOnScreen, true);
        form.resize(760, 1000);
        form.show();
        QApplication::processEvents();
        DraftRoster* roster = form.roster();
        ASSERT_EQ(roster->circles().size(), 2);
        EXPECT_TRUE(roster->circles()[0]->star()->isVisibleTo(roster->circles()[0]));
        // The tooltip joins the role and each source with dots: the Reddit list gets one "r/" in
        // front, the HN term gets quotes, and the web search stands as typed.
        EXPECT_EQ(roster->circles()[0]->toolTip(), "lead · r/ClaudeAI, LocalLLaMA · HN “agents” · M5 price");
        EXPECT_EQ(roster->circles()[1]->face().name, "new agent");
        EXPECT_EQ(roster->circles()[1]->width(), 60);

        roster->circles()[1]->click();
        ASSERT_TRUE(state.agentEdit());
        // No mission id means the edit belongs to the draft. The index is the position in the
        // draft's satellites, with the lead at 0.
        EXPECT_EQ(state.agentEdit()->mission, std::nullopt);
        EXPECT_EQ(state.agentEdit()->index, 1);
        state.setAgentEdit(std::nullopt);

        QMenu* menu = roster->addTile()->filledMenu();
        EXPECT_EQ(items(menu), (QStringList{"Ada", "Bo", "Cy", "—", "New Agent…"}));
        // Position 1 is Bo. He is appended as the third satellite and then drops out of the
        // refilled menu.
        menu->actions().at(1)->trigger();
        ASSERT_EQ(state.draft().satellites.size(), 3);
        EXPECT_EQ(state.draft().satellites[2].person, std::optional<QString>("bo"));
        EXPECT_EQ(roster->circles().size(), 3);
        EXPECT_EQ(items(roster->addTile()->filledMenu()), (QStringList{"Ada", "Cy", "—", "New Agent…"}));

        // The editor removing the lead makes the next one lead.
        HubCommit::commit(DraftTiles::edit(state.draft(), 0), std::nullopt, store, state, People::shared());
        // The commit passed no agent for seat 0, which removes it. The blank seat moves from 1 to
        // 0 and takes the star with it.
        EXPECT_EQ(roster->circles()[0]->face().name, "new agent");
        EXPECT_TRUE(roster->circles()[0]->star()->isVisibleTo(roster->circles()[0]));

        auto* section = form.findChild<QWidget*>("agents");
        ASSERT_TRUE(section);
        renderBoth(section->parentWidget(), QSize(700, 160), "DraftRoster");
    }
    // The first form is gone by now, and the second is built with notes switched on. Its first
    // circle is 96 wide, where the blank tile measured 60 before.
    Defaults::shared().setBool("roster.notes", true);
    MissionForm form(model, nullptr, &state);
    form.setAttribute(Qt::WA_DontShowOnScreen, true);
    form.resize(760, 1000);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.roster()->circles()[0]->width(), 96);
    renderBoth(form.findChild<QWidget*>("agents")->parentWidget(), QSize(700, 200), "DraftRoster-notes");
    form.close();
    EXPECT_TRUE(engine.waitUntilDone());
}

// Builds the panel twice over the same mission, without and with an edit callback, since the
// callback decides whether there is an Edit button.
TEST(MissionInfo, RowsAndButtons)
{
    FakeClock clock(nowRosters);
    EngineRoot engine;
    ChatData data;
    data.mission("mission-i", QJsonObject{{"title", "Sales desk"}, {"brief", "Leads of the week"},
                                          {"plugins", QJsonArray{"sales"}}, {"circle", "Revenue"}, {"objective", "Grow"},
                                          {"satellites", QJsonArray{ChatData::satellite("alpha"), ChatData::satellite("beta")}}});
    data.agentFile("mission-i", "memory.md", "Prefers short lists.\n");
    // One run with a report that has been seen gives the "1 report · 1 read" in the History row.
    data.run("mission-i", "20260308-080000").report("pull", 1.234, 4000).seen();
    AgentStore& store = data.store();
    Features::set(Feature::board, false);
    {
        MissionInfo info(*store.views().agentNamed("mission-i"), store, {});
        EXPECT_FALSE(info.checklistButton());
        EXPECT_FALSE(info.editButton());
        EXPECT_EQ(info.title(), "Sales desk");
        const auto rows = info.shownRows();
        QStringList labels;
        for (const auto& r : rows) labels << r.first;
        // Two rows are labelled "Team", so the values below are picked by position. Row 2 is the
        // one that lists the lead and the satellites.
        EXPECT_EQ(labels, (QStringList{"For", "Runs", "Team", "Team", "Objective", "Skills", "History"}));
        EXPECT_EQ(rows.at(2).second, "lead + alpha, beta");
        EXPECT_EQ(rows.at(5).second, "sales plugin");
        // Only the start is compared, which leaves the fuel figure open.
        EXPECT_TRUE(rows.at(6).second.startsWith("1 report · 1 read · fuel "));
    }
    bool edited = false;
    // The callback captures the flag by reference, so the flag is declared before the panel and
    // outlives it.
    MissionInfo info(*store.views().agentNamed("mission-i"), store, [&] { edited = true; });
    EXPECT_FALSE(info.checklistButton());
    ASSERT_TRUE(info.editButton());
    // The panel has not been shown, so isVisible would be false for its children. isHidden asks
    // only whether the memory part was itself hidden.
    EXPECT_FALSE(info.memory()->isHidden());
    info.editButton()->click();
    EXPECT_TRUE(edited);
    renderBoth(&info, {}, "MissionInfo");
    EXPECT_TRUE(engine.waitUntilDone());
}
