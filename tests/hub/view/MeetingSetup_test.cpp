// The meeting sheet in the hub, over real folders and the stand-in engine: the
// meeting it starts, the 60 s guard (the sheet closes onto the meeting room, nothing
// more starts), Cancel.
#include "agents/People.h"
#include "hub/HubState.h"
#include "hub/view/HubView.h"
#include "hub/view/MeetingSetup.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

struct HubMeetingSetup {
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    EngineRoot engine;
    ChatData data;
    QTemporaryDir dir;
    // The order of the members matters: the defaults need the folder's path, the state needs the
    // defaults, and the view, declared last, is destroyed before the state and data it was built
    // from.
    Defaults defaults{dir.filePath("s.json")};
    HubState state{&defaults};
    std::unique_ptr<HubView> view;

    explicit HubMeetingSetup(bool withAgents = true)
    {
        // Set on the shared defaults, not on the fixture's own: this is where the "--model opus"
        // of the expected calls comes from.
        Defaults::shared().setText("model.agents", "opus");
        if (withAgents) {
            for (const char* name : {"alpha", "beta", "gamma"}) data.agent(name);
            data.mission("beta", QJsonObject{{"title", "Beta"}, {"circle", "ops"}});
            // The satellite's box and pick are keyed "alpha/scout", the lead's name first. Gamma,
            // below, has no circle, so a call for "ops" leaves it unpicked.
            data.mission("alpha", QJsonObject{{"title", "Alpha"}, {"circle", "ops"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
            data.mission("gamma", QJsonObject{{"title", "Gamma"}, {"role", "CFO"}});
        }
        view = std::make_unique<HubView>(data.store(), state, People::shared());
        view->resize(980, 620);
        view->show();
    }
    // Opens the sheet the way the hub does, through the state; an empty team calls the whole room.
    // The expectation here does not stop the test, so callers assert the pointer before using it.
    MeetingSetup* call(const QString& team)
    {
        state.setMeetingSetup(team);
        MeetingSetup* sheet = view->meetingSetup();
        EXPECT_TRUE(sheet && sheet->isVisible());
        return sheet;
    }
    QList<QStringList> boards() const
    {
        QList<QStringList> out;
        // value(0) gives an empty string for a call without arguments, so such a call is passed
        // over.
        for (const QStringList& args : engine.callArgs())
            if (args.value(0) == "board") out << args;
        return out;
    }
    // Runs the event loop until at least n calls are in, or 20 seconds pass. More than n also
    // passes, so a test that needs an exact count checks the size itself.
    bool waitForBoards(qsizetype n) const
    {
        return QTest::qWaitFor([&] { return boards().size() >= n; }, 20000);
    }
};

// Rows are found by object name; null means the sheet has no such row.
QCheckBox* box(QWidget* sheet, const QString& key) { return sheet->findChild<QCheckBox*>(key); }

}  // namespace

// Three starts on the fake clock: at 0 s one runs, at 30 s one is skipped, at 30 + 31 = 61 s one
// runs again.
TEST(MeetingSetup, StartsTheMeetingThenNoSecondWithinAMinute)
{
    HubMeetingSetup hub;
    MeetingSetup* sheet = hub.call("ops");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QLabel*>("title")->text(), "Call a meeting");
    // The team's leads are picked; the satellite and the other team are not, but listed.
    EXPECT_EQ(sheet->model().picked(), (QSet<QString>{"alpha", "beta"}));
    ASSERT_TRUE(box(sheet, "alpha/scout") && box(sheet, "gamma"));
    EXPECT_TRUE(box(sheet, "alpha")->isChecked());
    EXPECT_FALSE(box(sheet, "alpha/scout")->isChecked());
    EXPECT_EQ(box(sheet, "gamma")->text(), "CFO");

    QTest::mouseClick(box(sheet, "alpha/scout"), Qt::LeftButton);
    EXPECT_TRUE(sheet->model().picked().contains("alpha/scout"));
    // The blanks and the line break around the text must not reach the engine: the call below
    // carries just "Q3 plan".
    sheet->agendaField()->setPlainText("  Q3 plan\n");
    Render::save(Render::grab(sheet, sheet->size()), "meeting-setup");

    sheet->startButton()->click();
    // Holds whether the view has already dropped the sheet or only hidden it.
    EXPECT_FALSE(hub.view->meetingSetup() && hub.view->meetingSetup()->isVisible());
    EXPECT_FALSE(hub.state.meetingSetup());  // closing the sheet clears the call
    EXPECT_EQ(hub.state.selection(), std::optional(HubSelection::room("ops")));
    ASSERT_TRUE(hub.waitForBoards(1));
    // The picks are a set without order, yet the names must come out sorted, with the satellite
    // right after its lead.
    EXPECT_EQ(hub.boards().first(), (QStringList{"board", "ops", "--with", "alpha,alpha/scout,beta", "--agenda", "Q3 plan", "--model", "opus"}));

    // Half a minute later, everyone, no agenda: the store skips it, and the sheet closes
    // onto the meeting room all the same; only the log tells.
    hub.clock.advance(30);
    hub.state.setSelection(std::nullopt);
    sheet = hub.call("");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->model().picked(), (QSet<QString>{"alpha", "beta", "gamma"}));
    sheet->agendaField()->setPlainText(" \n ");
    sheet->startButton()->click();
    EXPECT_FALSE(hub.view->meetingSetup() && hub.view->meetingSetup()->isVisible());
    EXPECT_FALSE(hub.state.meetingSetup());
    EXPECT_EQ(hub.state.selection(), std::optional(HubSelection::room("")));
    EXPECT_EQ(TestHome::readLog().count(" meeting: skipped, one is already running\n"), 1);
    // The engine is let finish before counting, so that a second call would have been recorded by
    // then.
    EXPECT_TRUE(hub.engine.waitUntilDone());
    EXPECT_EQ(hub.boards().size(), 1);

    // A minute after the first, a new sheet starts it, without an agenda.
    hub.clock.advance(31);
    hub.data.store();  // the first meeting's run is read: done, so it does not hold this one
    // The selection is already the whole room from the skipped start; without clearing it, the
    // check below would pass even if this start selected nothing.
    hub.state.setSelection(std::nullopt);
    sheet = hub.call("");
    ASSERT_TRUE(sheet);
    sheet->agendaField()->setPlainText(" \n ");
    sheet->startButton()->click();
    // Read through the old pointer, so closing the sheet must not delete it on the spot.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(hub.state.selection(), std::optional(HubSelection::room("")));
    ASSERT_TRUE(hub.waitForBoards(2));
    // An empty team and a blank agenda leave their arguments out altogether, rather than passing
    // empty ones.
    EXPECT_EQ(hub.boards().last(), (QStringList{"board", "--with", "alpha,beta,gamma", "--model", "opus"}));
    EXPECT_TRUE(hub.engine.waitUntilDone());
}

// Without agents there is nobody to pick, and the start button stays disabled while the pick is
// empty.
TEST(MeetingSetup, CancelStartsNothingAndAnEmptyRoomCannotStart)
{
    HubMeetingSetup hub(false);
    MeetingSetup* sheet = hub.call("");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->model().picked().isEmpty());
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    Render::save(Render::grab(sheet, sheet->size()), "meeting-setup-empty");
    QTest::keyClick(sheet->agendaField(), Qt::Key_Return);  // the default action, disabled: nothing
    EXPECT_TRUE(sheet->isVisible());
    sheet->findChild<QPushButton*>("cancel")->click();
    EXPECT_FALSE(hub.state.meetingSetup());
    EXPECT_FALSE(hub.state.selection());
    EXPECT_TRUE(hub.boards().isEmpty());
}

TEST(MeetingSetup, ButtonsAndReturnInTheAgenda)
{
    HubMeetingSetup hub;
    MeetingSetup* sheet = hub.call("ops");
    ASSERT_TRUE(sheet);
    QTest::mouseClick(box(sheet, "alpha/scout"), Qt::LeftButton);
    // "allLeads" replaces the pick instead of adding to it: the satellite ticked just before is
    // dropped, and gamma comes in from outside the team.
    sheet->findChild<QPushButton*>("allLeads")->click();
    EXPECT_EQ(sheet->model().picked(), (QSet<QString>{"alpha", "beta", "gamma"}));
    EXPECT_FALSE(box(sheet, "alpha/scout")->isChecked());
    sheet->findChild<QPushButton*>("noOne")->click();
    EXPECT_FALSE(box(sheet, "alpha")->isChecked());
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    // One pick enables the start again, which the Return at the end depends on.
    QTest::mouseClick(box(sheet, "beta"), Qt::LeftButton);

    // Alt+Return breaks the line; Return starts.
    QTextEdit* agenda = sheet->agendaField();
    agenda->setFocus();
    QTest::keyClicks(agenda, "One");
    QTest::keyClick(agenda, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClicks(agenda, "Two");
    EXPECT_EQ(sheet->model().agenda(), "One\nTwo");
    EXPECT_EQ(sheet->width(), 460);
    const int twoLines = agenda->height();
    QList<int> heights;
    // Shift+Return breaks the line too. The heights are those at three, four and five lines.
    for (const char* line : {"Three", "Four", "Five"}) {
        QTest::keyClick(agenda, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(agenda, line);
        heights << agenda->height();
    }
    // Grows to four lines, then scrolls.
    EXPECT_GT(heights[0], twoLines);
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[1]);
    Render::save(Render::grab(sheet, sheet->size()), "meeting-setup-long");
    // The field also shrinks back when lines go, and this text is the agenda the call below must
    // carry, its line break inside one argument.
    agenda->setPlainText("One\nTwo");
    EXPECT_EQ(agenda->height(), twoLines);
    QTest::keyClick(agenda, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(hub.waitForBoards(1));
    EXPECT_EQ(hub.boards().first(), (QStringList{"board", "ops", "--with", "beta", "--agenda", "One\nTwo", "--model", "opus"}));
    EXPECT_TRUE(hub.engine.waitUntilDone());
}

TEST(MeetingSetup, ANewCallReplacesTheSheetAndClearingClosesIt)
{
    HubMeetingSetup hub;
    MeetingSetup* first = hub.call("ops");
    ASSERT_TRUE(first);
    // Emptied so that a pick carried over into the second sheet would show.
    first->model().noOne();
    MeetingSetup* second = hub.call("ops");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->model().picked(), (QSet<QString>{"alpha", "beta"}));  // a fresh model

    // A mission appearing in the store: a new row, unticked; the others stay as they were.
    QCheckBox* alpha = box(second, "alpha");
    QTest::mouseClick(box(second, "alpha/scout"), Qt::LeftButton);
    hub.data.agent("delta");
    hub.data.mission("delta", QJsonObject{{"title", "Delta"}, {"circle", "ops"}});
    hub.data.store();
    ASSERT_TRUE(box(second, "delta"));
    // Delta is in the called team, so a new sheet would pick it; an open sheet leaves the choice
    // to the user.
    EXPECT_FALSE(box(second, "delta")->isChecked());
    // The same box object: the row was kept, not made again.
    EXPECT_EQ(box(second, "alpha"), alpha);
    EXPECT_TRUE(alpha->isChecked() && box(second, "alpha/scout")->isChecked());
    hub.state.setMeetingSetup(std::nullopt);
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(hub.boards().isEmpty());
}
