// The mission page drawn offscreen over real folders and the stand-in engine:
// a team with a batch in flight, a paused page, the pop-overs kept in the hub's
// state with the quick edit committing once, a rating shown at once, a long
// run list made lazily, and each change of the hub's state reaching only the
// parts that show it (a keystroke in the mission chat reads no run).
#include "agents/FileStamp.h"
#include "ui/ToggleSwitch.h"
#include "app/Palette.h"
#include "app/Appearance.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "hub/view/InFlightCard.h"
#include "hub/view/HubReadingPane.h"
#include "hub/view/HubView.h"
#include "hub/view/MissionPane.h"
#include "hub/MissionPage.h"
#include "hub/MissionFacts.h"
#include "hub/view/AgentDashboard.h"
#include "app/Clock.h"
#include "hub/view/HubSidebarView.h"
#include "reports/view/Composer.h"
#include "reports/view/MissionChat.h"
#include "missions/view/MissionQuickEdit.h"
#include "hub/view/MissionRunList.h"
#include "reports/view/ReportView.h"
#include "hub/view/RunControl.h"
#include "base/Files.h"
#include "missions/QuickEditModel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "ui/ClampedLabel.h"
#include "ui/FuelBar.h"
#include "ui/Popover.h"
#include "ui/MarkdownView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Checks what the mission page shows as the hub's state, the run files and the clock change. A
// test lays missions in temporary folders, selects one in a HubState and then builds a HubView, so
// the page exists as soon as the view does; calling data.store() again brings later file changes
// to it. Whether work was saved is judged by the count of run file reads, the address of the entry
// list and the identity of widgets. The pop-over test uses the shared hub window and state
// instead, and the last test drives RunControl alone.
const QDateTime now(QDate(2026, 3, 9), QTime(9, 1, 15), Qt::LocalTime);

// One assistant event with a single web search in it. The in-flight card turns the query into the
// line "Searched: <text>", so the text given here is what the tests look for.
QJsonObject stepEvent(const QString& text)
{
    return {{"type", "assistant"},
            {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", "WebSearch"},
                                                                         {"input", QJsonObject{{"query", text}}}}}}}}};
}

// Lays six runs that the page shows as two entries, since runs with the same "batch" file belong
// together. The tokens are chosen for the totals checked later: 4000 + 1200 + 900 + 1500 + 2345 =
// 9945, shown as 9.9k.
void layTeam(ChatData& data)
{
    data.mission("mission-x", QJsonObject{
        {"title", "Morning research"}, {"brief", "What changed overnight in agent tooling"}, {"icon", "sparkles"},
        {"schedule", QJsonObject{{"everyHours", 6}}},
        {"satellites", QJsonArray{ChatData::satellite("alpha"), ChatData::satellite("beta"), ChatData::satellite("gamma")}}});
    // A finished batch.
    data.run("mission-x", "20260309-030000").report("pull", 0.4, 4000).result("**Three new releases** and a security fix.").file("batch", "B1").seen().rating("useful");
    // The members' runs carry a satellite name, the lead's run has none; that is how the two are
    // told apart inside a batch.
    data.run("mission-x", "20260309-025000").report("pull", 0.1, 1200).satellite("alpha").file("batch", "B1");
    data.run("mission-x", "20260309-025001").report("pull", 0.1, 900).satellite("beta").file("batch", "B1");
    data.run("mission-x", "20260309-025002").report("pull", 0.1, 1500).satellite("gamma").file("batch", "B1");
    // The batch in flight: alpha done, beta at work, gamma not started.
    data.run("mission-x", "20260309-090000").report("pull", 0.05, 2345).satellite("alpha").file("batch", "B2").events({stepEvent("agent frameworks")});
    // Beta starts in the same second as alpha, so the suffix keeps the run folders apart. It has a
    // status and a step but no report, which makes it the member at work; gamma gets no run in
    // this batch at all.
    data.run("mission-x", "20260309-090000-b").kind("pull").status("working").satellite("beta").file("batch", "B2").events({stepEvent("release notes")});
}

// Null when the view shows no mission page, hence the assertions after it.
MissionPane* pane(QWidget* root)
{
    return root->findChild<MissionPane*>();
}

// A mission with 20 reports, one an hour from midnight.
void layRuns(ChatData& data)
{
    data.mission("mission-x", QJsonObject{{"title", "News"}});
    // The ids run from 20260309-000000 to 20260309-190000. The list puts the newest first, so
    // entry 0 is the 19:00 run.
    for (int i = 0; i < 20; ++i)
        data.run("mission-x", QString::asprintf("20260309-%02d0000", i)).report("pull").result("Quiet hour.");
}

}  // namespace

TEST(MissionPane, ATeamWithABatchInFlight)
{
    FakeClock clock(now);
    ChatData data;
    layTeam(data);
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    HubView view(store, state, People::shared());
    MissionPane* page = pane(&view);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->statusLabel()->fullText(), "Running now…");
    // Only the lead's run counts as a report, while the fuel takes in the members' runs of both
    // batches. With one useful report, the fuel per useful report equals the whole.
    EXPECT_EQ(page->worthLabel()->text(),
              "1 report · 1 read · 1 useful, 0 not · fuel 9.9k tokens · 9.9k tokens per useful report");
    // The view has not been shown, so isVisible() would be false for everything in it;
    // isVisibleTo() asks whether the part would show along with the page.
    ASSERT_TRUE(page->fuelBar()->isVisibleTo(page));
    // One part for the lead and one for each satellite, the lead first. Alpha's part, at index 1,
    // adds up its runs of both batches.
    ASSERT_EQ(page->fuelBar()->parts().size(), 4);
    EXPECT_EQ(page->fuelBar()->parts()[1].fuel.tokens, 1200 + 2345);
    EXPECT_TRUE(page->runControl()->stopButton()->isEnabled());
    EXPECT_FALSE(page->runControl()->play()->isEnabled());
    EXPECT_FALSE(page->banner()->isVisibleTo(page));

    MissionRunList* list = page->runList();
    // A batch without a lead's report is keyed by its batch name, "B2"; the finished one goes by
    // the id of its lead's run.
    ASSERT_EQ(list->entries().size(), 2);
    auto* flying = qobject_cast<InFlightCard*>(list->entryWidget("B2"));
    ASSERT_TRUE(flying);
    // Gamma counts as waited for although it has no run yet: the three members come from the
    // mission, not from the runs found.
    EXPECT_EQ(flying->leadText(), "waiting for beta, gamma · 1 of 3 done");
    EXPECT_EQ(flying->detail("alpha"), "done · 1 step · 2.3k tokens");
    EXPECT_EQ(flying->detail("beta"), "Searched: release notes");
    // Beta's run id says 09:00:00 and the clock stands at 09:01:15, so 75 seconds show as 1:15.
    EXPECT_EQ(flying->clock("beta"), "1:15");
    EXPECT_EQ(flying->detail("gamma"), "starting…");
    EXPECT_TRUE(list->ticking());
    // A member's steps opened by hand stay open while the clock ticks.
    flying->disclosure("beta")->click();
    clock.advance(5);
    // The test ticks by hand after moving the clock, so the new time does not depend on a real
    // timer.
    list->tick();
    EXPECT_EQ(flying->clock("beta"), "1:20");
    EXPECT_TRUE(flying->isOpen("beta"));
    EXPECT_EQ(list->entryWidget("B2"), flying);
    {
        // Once the files have settled, a tick reads none of them again until one changes.
        FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; });
        // With the stamp clock ten seconds ahead, files written a moment ago count as settled.
        // This tick takes them in under that clock, so that the count below starts from a settled
        // state.
        list->tick();
        const qint64 reads = RunFiles::reads();
        clock.advance(1);
        list->tick();
        EXPECT_EQ(RunFiles::reads(), reads);
        EXPECT_EQ(flying->clock("beta"), "1:21");
        // The events are written again with a second step; the card shows the latest step only.
        data.run("mission-x", "20260309-090000-b").events({stepEvent("release notes"), stepEvent("changelog")});
        list->tick();
        EXPECT_GT(RunFiles::reads(), reads);
        EXPECT_EQ(flying->detail("beta"), "Searched: changelog");
        // The stamp clock is static, so it is cleared here or it would still hold for later tests.
        FileStamp::setClockForTesting({});
    }

    auto* card = qobject_cast<ReportView*>(list->entryWidget("20260309-030000"));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isOpen());  // the newest entry is the batch in flight
    // The mission names no lead, so the card's author falls back to "Lead".
    EXPECT_EQ(card->options().author, "Lead");
    EXPECT_EQ(card->options().mission, "Morning research");
    // The batch's member pulls ride on the report, in the mission's colours.
    QStringList members;
    for (const ::Run& m : card->options().members) members << m.satellite().value_or(QString());
    EXPECT_TRUE(members.contains("alpha"));
    // A member's colour is worked out from its name and the whole list of satellites, so the card
    // and the rest of the page agree only if both use the same list.
    EXPECT_EQ(card->options().memberColor("alpha"), Palette::colorOfAgent("alpha", {"alpha", "beta", "gamma"}));
    EXPECT_NE(card->options().memberColor("alpha"), card->options().memberColor("beta"));
    EXPECT_TRUE(card->options().reply);
    QWidget* header = card->findChild<QWidget*>("title")->parentWidget();
    QTest::mouseClick(header, Qt::LeftButton);
    // The click goes into the hub's state and the card opens from there, so the choice is not held
    // by the card alone.
    EXPECT_TRUE(state.toggled().contains("20260309-030000"));
    EXPECT_TRUE(card->isOpen());
    EXPECT_EQ(list->entryWidget("20260309-030000"), card);  // the same card, redrawn in place

    Render::save(Render::grab(&view, QSize(1100, 720)), "MissionPane-team");
    // The palette belongs to the whole application; it is kept here and put back after the dark
    // picture so that later tests draw as before.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&view, QSize(1100, 720)), "MissionPane-team-dark");
    QApplication::setPalette(before);

    // The page's "…" menu starts with "Edit…".
    QStringList titles;
    for (QAction* a : page->actionsMenu()->actions())
        if (!a->isSeparator()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Edit…", "Show in File Manager", "Archive", "Move to Trash"}));

    // When the lead's run finishes, the batch shows its card in the same place.
    data.run("mission-x", "20260309-090500").report("pull").file("batch", "B2");
    // The lead's run settles the batch even though beta's folder still says "working" and gamma
    // never ran. From here on the entry goes by the lead's run id instead of "B2".
    data.store();
    EXPECT_TRUE(qobject_cast<ReportView*>(list->entryWidget("20260309-090500")));
}

// A scheduled mission: the page's status line, the about panel and the agent
// page's Job card all say when it runs next.
TEST(MissionPane, AScheduledMissionShowsItsNextRunEverywhere)
{
    // At 10:00 the daily run at 13:00 is still ahead on the same day, three hours away.
    FakeClock clock(QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
    ChatData data;
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.mission("mission-d", QJsonObject{{"title", "Daily news"}, {"brief", "The news"}, {"lead", "ann"},
                                           {"schedule", QJsonObject{{"dailyAt", "13:00"}}}});
    AgentStore& store = data.store();
    const QDateTime next(QDate(2026, 3, 11), QTime(13, 0));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-d"));
    HubView view(store, state, People::shared());
    view.resize(1440, 1000);
    view.show();
    MissionPane* page = pane(&view);
    ASSERT_TRUE(page);
    // The schedule's words are taken from the store, so this test checks that every place uses
    // them, not how they read.
    const QString label = store.views().agentNamed("mission-d")->mission->schedule->label();
    EXPECT_EQ(page->statusLabel()->fullText(), "Active · " + label + " · next run " + Clock::time(next));

    QStringList facts;
    for (const MissionFacts::Row& r : MissionFacts::rows(*store.views().agentNamed("mission-d"), store)) facts << r.label + ": " + r.value;
    // This row gives the day with the time, where the status line gives the time alone.
    EXPECT_TRUE(facts.contains("Next: " + Clock::dayTime(next))) << facts.join(" | ").toStdString();

    state.setSelection(HubSelection::agent("mission-d"));
    // The agent's page may come only after some turns of the event loop, and everything below
    // needs it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<AgentDashboard*>() != nullptr; }));
    auto* agentPage = view.findChild<AgentDashboard*>();
    QStringList texts;
    for (QLabel* l : agentPage->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(label + " · next in 3 hours")) << texts.join(" | ").toStdString();
    // The page asks the engine for its tools; that ends before the test does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !agentPage->toolbox().loading(); }, 20000));
}

// Two markers play separate parts here: "done" makes the mission paused, "archived" brings up the
// banner. The status line keeps the schedule but names no next run.
TEST(MissionPane, APausedPage)
{
    ChatData data;
    data.mission("mission-p", QJsonObject{{"title", "Price watch"}, {"kind", "watch"}, {"icon", "eye"},
                                           {"brief", "The price of the blue kettle"},
                                           {"watch", QJsonObject{{"until", "it drops under 40"}}},
                                           {"schedule", QJsonObject{{"everyHours", 6}}}});
    data.agentFile("mission-p", "done", "stopped\n");
    data.agentFile("mission-p", "archived", "1773000000");
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setStatus("all");
    state.setSelection(HubSelection::mission("mission-p"));
    HubView view(store, state, People::shared());
    MissionPane* page = pane(&view);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->statusLabel()->fullText(), "Paused · Every 6 hours");
    EXPECT_FALSE(page->runControl()->play()->isEnabled());
    EXPECT_TRUE(page->runControl()->play()->toolTip().startsWith("Paused."));
    EXPECT_FALSE(page->runControl()->stopButton()->isEnabled());
    // Without runs there is no fuel to show, and the run list gives way to its empty state.
    EXPECT_FALSE(page->fuelBar()->isVisibleTo(page));
    EXPECT_TRUE(page->banner()->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel*>("until")->text(), "Until: it drops under 40");
    EXPECT_TRUE(page->runList()->emptyState()->isVisibleTo(page));
    Render::save(Render::grab(&view, QSize(1000, 560)), "MissionPane-paused");
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&view, QSize(1000, 560)), "MissionPane-paused-dark");
    QApplication::setPalette(before);

    page->findChild<QPushButton*>("unarchive")->click();
    EXPECT_FALSE(QFile::exists(data.agentDir("mission-p") + "/archived"));
    // The mission back among the active ones gets a page of its own.
    auto* shown = qobject_cast<MissionPane*>(view.reading()->page());
    // Asked from the reading pane again, because the old pointer is to the page this one replaced.
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->banner()->isVisibleTo(shown));
}

TEST(MissionPane, PopoversFollowTheStateAndTheQuickEditCommitsOnce)
{
    EngineRoot engine;
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "News"}, {"schedule", QJsonObject{{"everyHours", 6}}}});
    data.store();
    // The shared state and window are used because closing the real hub window is one of the ways
    // to commit.
    HubState& state = AgentWindows::state();
    state.setSelection(HubSelection::mission("mission-x"));
    AgentWindows::show();
    QApplication::processEvents();
    MissionPane* page = pane(AgentWindows::window());
    ASSERT_TRUE(page);

    // The info pop-over's edit gives way to the quick edit.
    page->titleButton()->click();
    EXPECT_EQ(state.inspect(), std::optional<QString>("mission:mission-x"));
    QApplication::processEvents();
    ASSERT_TRUE(page->infoPopover());
    page->infoPopover()->findChild<QAbstractButton*>("edit")->click();
    // The state changes at the click, one pop-over's entry cleared as the other's is set; the
    // pop-overs themselves follow in the next turn of the event loop.
    EXPECT_FALSE(state.inspect());
    EXPECT_EQ(state.quickEdit(), std::optional<QString>("mission-x"));
    QApplication::processEvents();
    EXPECT_FALSE(page->infoPopover());
    // A guarded pointer, since the edit goes away with its pop-over; it turns null then, which is
    // checked after the window closes.
    QPointer<MissionQuickEdit> quick = page->quickEdit();
    ASSERT_TRUE(quick);
    EXPECT_TRUE(quick->isVisible());
    EXPECT_FALSE(quick->findChild<QWidget*>("runs")->isVisibleTo(quick));  // not a task
    EXPECT_TRUE(quick->findChild<QWidget*>("endsRow")->isVisibleTo(quick));
    Render::save(quick->window()->grab().toImage(), "MissionQuickEdit");

    // The switch alone: "paused", no save and no mission-init.
    quick->findChild<ToggleSwitch*>("active")->click();
    EXPECT_EQ(quick->findChild<QLabel*>("activeNote")->text(), "Paused: nothing runs until you turn it on");
    // Closing the hub window with the pop-over open commits, once.
    AgentWindows::window()->close();
    QApplication::processEvents();
    EXPECT_FALSE(quick);  // its pop-over is gone
    EXPECT_EQ(Files::read(data.agentDir("mission-x") + "/done").value_or("<none>"), "paused\n");
    EXPECT_FALSE(state.quickEdit());
    EXPECT_TRUE(engine.calls().isEmpty());

    // A title edit saves once, whether the page goes or the program quits after.
    AgentWindows::show();
    QApplication::processEvents();
    // Looked up again after the window closed and reopened, rather than trusting the earlier
    // pointer.
    page = pane(AgentWindows::window());
    page->statusButton()->click();
    QApplication::processEvents();
    quick = page->quickEdit();
    ASSERT_TRUE(quick);
    EXPECT_FALSE(quick->findChild<ToggleSwitch*>("active")->isChecked());  // started from the marker
    auto* title = quick->findChild<QLineEdit*>("title");
    title->setText("Evening news");
    // setText() does not emit textEdited, which Qt keeps for typing, so the test emits it to make
    // the title count as edited.
    Q_EMIT title->textEdited("Evening news");
    // The spy is in place before the commit, so the end of the engine's run cannot slip past it.
    QSignalSpy ended(&AgentStore::shared().launcher(), &EngineLauncher::ended);
    state.setSelection(HubSelection::shelf());  // another selection
    QApplication::processEvents();
    // The quit signal is raised without quitting. The change of selection has already committed
    // the edit, so this second occasion must not save again.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    ASSERT_TRUE(ended.wait(10000));
    QList<QStringList> inits;
    for (const QStringList& args : engine.callArgs())
        if (args.value(0) == "mission-init") inits << args;
    // One call for two occasions to commit. The title is in mission.json, and the paused marker
    // below survives a save that did not touch the switch.
    EXPECT_EQ(inits, (QList<QStringList>{{"mission-init", "mission-x"}}));
    EXPECT_EQ(Mission::read(data.agentDir("mission-x") + "/mission.json")->title, "Evening news");
    EXPECT_EQ(Files::read(data.agentDir("mission-x") + "/done").value_or("<none>"), "paused\n");
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(MissionPane, ChatPanelFollowsTheState)
{
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "News"}});
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    HubView view(store, state, People::shared());
    MissionPane* page = pane(&view);
    EXPECT_EQ(page->chatPanel(), nullptr) << "made when first opened";
    // The button sets the state and the state opens the panel, which is not made before that.
    page->chatButton()->click();
    EXPECT_TRUE(state.missionChatOpen());
    EXPECT_TRUE(page->chatPanel()->isVisibleTo(page));
    EXPECT_EQ(page->statusLabel()->fullText(), "Active · Runs when you press ▶");
}

// The two ratings exclude each other: after "useful" the line counts 1 and 0, after "not" it
// counts 0 and 1, so the second replaces the first.
TEST(MissionPane, ARatingShowsOnTheCardAndTheWorthLineAtOnce)
{
    ChatData data;
    data.mission("mission-n", QJsonObject{{"title", "News"}});
    data.run("mission-n", "20260309-030000").report("pull").result("Quiet night.").seen();
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-n"));
    HubView view(store, state, People::shared());
    Render::grab(&view, QSize(900, 600));
    MissionPane* page = pane(&view);
    ASSERT_TRUE(page);
    auto* card = qobject_cast<ReportView*>(page->runList()->entryWidget("20260309-030000"));
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->isOpen());
    // A button that cannot be found counts as not filled, so waiting for a filled one times out
    // instead of crashing.
    const auto filled = [&](const char* name) {
        auto* b = card->findChild<QToolButton*>(name);
        return b && b->property("filled").toBool();
    };
    ASSERT_FALSE(filled("useful"));

    // No refresh of the runs follows a rating: the card and the line follow it all the same.
    QSignalSpy runs(&store, &AgentStore::runsChanged);
    card->findChild<QToolButton*>("useful")->click();
    // The rating reaches the card through the event loop, hence the wait; the worth line must be
    // right by the time the button is filled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled("useful"); }, 5000));
    EXPECT_FALSE(filled("not"));
    EXPECT_TRUE(page->worthLabel()->text().contains("1 useful, 0 not"));

    card->findChild<QToolButton*>("not")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled("not"); }, 5000));
    EXPECT_FALSE(filled("useful"));
    EXPECT_TRUE(page->worthLabel()->text().contains("0 useful, 1 not"));
    // Proves that the updates above came without the store announcing changed runs.
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(page->runList()->entryWidget("20260309-030000"), card);
}

TEST(MissionPane, ALongRunListIsMadeAsItScrolls)
{
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "News"}});
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
    // One run an hour, so entry 299 is the oldest, 20260101-080000, and entry 0 is
    // 20260113-190000.
    for (int i = 0; i < 300; ++i)
        data.run("mission-x", first.addSecs(i * 3600).toString("yyyyMMdd-HHmmss")).report("pull");
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    HubView view(store, state, People::shared());
    Render::grab(&view, QSize(900, 600));
    MissionPane* page = pane(&view);
    MissionRunList* list = page->runList();
    EXPECT_EQ(list->entries().size(), 300);
    // All 300 entries are known at once, but only the first batch has cards; an entry further down
    // has no widget yet.
    EXPECT_EQ(list->built(), MissionRunList::batch);
    EXPECT_TRUE(qobject_cast<ReportView*>(list->entryWidget(list->entries()[0].id))->isOpen());
    EXPECT_FALSE(list->entryWidget(list->entries()[299].id));
    // Of the cards made, only the open one has made its report.
    EXPECT_EQ(list->findChildren<MarkdownView*>("report").size(), 1);
    auto* scroll = page->findChild<QScrollArea*>("runScroll");
    // Reaching the end of the scroll bar is what makes more cards.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(list->built(), MissionRunList::batch);
    EXPECT_FALSE(list->ticking());
}

TEST(MissionPane, TypingInTheMissionChatReadsNoRunAndRebuildsNothing)
{
    ChatData data;
    layRuns(data);
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    state.setMissionChatOpen(true);
    HubView view(store, state, People::shared());
    MissionPane* page = pane(&view);
    ASSERT_TRUE(page);
    auto* chat = qobject_cast<MissionChat*>(page->chatPanel());
    ASSERT_TRUE(chat);
    MissionRunList* list = page->runList();
    ASSERT_EQ(list->entries().size(), 20);
    // The address stands for the list itself: if the page made its entries again, they would lie
    // in another block. It is only compared, never read through.
    const MissionPage::Entry* entries = list->entries().constData();
    const QWidget* newest = list->entryWidget(list->entries()[0].id);
    const qint64 reads = RunFiles::reads();

    // Typed key by key, so each letter changes the state and would show up in the read count if
    // the page refreshed its runs.
    QTest::keyClicks(chat->composer()->field(), "What changed?");
    EXPECT_EQ(state.missionMessage(), "What changed?");
    // The same page, the same entries (not made again), no run file read.
    EXPECT_EQ(pane(&view), page);
    EXPECT_EQ(list->entries().constData(), entries);
    EXPECT_EQ(list->entryWidget(list->entries()[0].id), newest);
    EXPECT_EQ(RunFiles::reads(), reads);

    // The text set elsewhere (a reply's draft) still reaches the field.
    state.setMissionMessage("About the 3 a.m. report");
    EXPECT_EQ(chat->composer()->field()->toPlainText(), "About the 3 a.m. report");
    EXPECT_EQ(list->entries().constData(), entries);
}

TEST(MissionPane, EachChangeOfTheHubStateReachesThePartsThatShowIt)
{
    ChatData data;
    layRuns(data);
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    HubView view(store, state, People::shared());
    view.show();
    MissionPane* page = pane(&view);
    ASSERT_TRUE(page);
    MissionRunList* list = page->runList();
    // Copied out as a string, since the entries it comes from are made again during the test.
    const QString newest = list->entries()[0].id;
    auto missionRows = [&] {
        int n = 0;
        for (const HubSidebar::Section& s : view.sidebar()->sections())
            for (const HubSidebar::Row& r : s.rows) n += r.kind == HubSidebar::Row::Kind::mission;
        return n;
    };
    ASSERT_EQ(missionRows(), 1);

    // The rows run in order on one page, and each starts from what the last one left: a pop-over
    // is opened before it is closed, and the chart covers the page before the page comes back.
    // entriesMadeAgain says whether the change may touch the run list.
    const struct {
        const char* what;
        std::function<void()> change;
        bool entriesMadeAgain;
        std::function<bool()> shown;
    } table[] = {
        {"a card closed", [&] { MissionPage::flipOpen(state, newest); }, true,
         [&] { return !list->entries()[0].open && !qobject_cast<ReportView*>(list->entryWidget(newest))->isOpen(); }},
        {"the chat panel", [&] { state.setMissionChatOpen(true); }, false,
         [&] { return page->chatPanel()->isVisibleTo(page); }},
        {"the info pop-over", [&] { state.setInspect(QString("mission:mission-x")); }, false,
         [&] { return QTest::qWaitFor([&] { return page->infoPopover() != nullptr; }, 5000); }},
        {"the pop-over closed", [&] { state.setInspect(std::nullopt); }, false,
         [&] { return QTest::qWaitFor([&] { return page->infoPopover() == nullptr; }, 5000); }},
        {"the sidebar's filter", [&] { state.setHidden({"missions"}); }, false, [&] { return missionRows() == 0; }},
        {"the fleet chart alone", [&] { state.setChartFull(true); state.setShowChart(true); }, false,
         [&] { return view.reading()->chart()->isVisibleTo(&view) && !view.reading()->page()->isVisibleTo(&view); }},
        // Put away behind the chart, the page reads nothing until it shows again.
        {"the clock's tick behind the chart", [&] { state.raiseTick(); }, false, [] { return true; }},
        {"the page back", [&] { state.setChartFull(false); }, true, [&] { return page->isVisibleTo(&view); }},
        {"the clock's tick", [&] { state.raiseTick(); }, true, [] { return true; }},
    };
    for (const auto& row : table) {
        // Taken afresh for each row, because an earlier row may have replaced the list.
        const MissionPage::Entry* entries = list->entries().constData();
        row.change();
        EXPECT_EQ(list->entries().constData() != entries, row.entriesMadeAgain) << row.what;
        EXPECT_TRUE(row.shown()) << row.what;
        // No change may replace the page itself, whatever it does to the parts.
        EXPECT_EQ(pane(&view), page) << row.what;
    }
}

// A tick or a publication that changes nothing on the page draws no symbol of
// its header again: the buttons that hold them are not laid out again.
TEST(MissionPane, ARefreshThatChangesNothingRedrawsNoHeaderSymbol)
{
    ChatData data;
    layRuns(data);
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    HubView view(data.store(), state, People::shared());
    Render::grab(&view, QSize(1100, 720));
    // Lets layout requests left over from the first drawing go by before the counting starts.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    struct Requests : QObject {
        int count = 0;
        // Only counts: returning false lets each event go on to its button.
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } requests;
    MissionPane* page = pane(&view);
    for (const char* name : {"titleButton", "statusButton"}) {
        QWidget* button = page->findChild<QWidget*>(name);
        ASSERT_TRUE(button) << name;
        button->installEventFilter(&requests);
    }
    // Both occasions for a refresh, a tick and a publication, with nothing changed in the folders
    // between them.
    state.raiseTick();
    data.store();
    // Layout requests are posted, not sent at once, so a count taken before the events are
    // processed would be zero in any case.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
}

TEST(RunControl, HelpTextsAndEnabledStates)
{
    struct { bool running, canRun, watch; QString play; bool playOn, stopOn; QString stop; } table[] = {
        {false, true, false, "Run now", true, false, "Nothing running"},
        {false, true, true, "Check now", true, false, "Nothing running"},
        {true, true, false, "Running", false, true, "Stop the run in progress"},
        {false, false, true, "Paused. Turn it on in its settings (click the status line) to run it", false, false, "Nothing running"},
    };
    // Traced through the table, play is enabled in the first two rows and stop only in the third,
    // so clicking both in each row must give 2 runs and 1 stop.
    int runs = 0, stops = 0;
    RunControl control([&] { ++runs; }, [&] { ++stops; });
    for (const auto& c : table) {
        // One control goes through all the rows, so each state must also undo the texts and
        // buttons of the one before. While running, play is off even though the mission can run.
        control.setState(c.running, c.canRun, c.watch);
        EXPECT_EQ(control.play()->toolTip(), c.play);
        EXPECT_EQ(control.stopButton()->toolTip(), c.stop);
        EXPECT_EQ(control.play()->isEnabled(), c.playOn);
        EXPECT_EQ(control.stopButton()->isEnabled(), c.stopOn);
        control.play()->click();
        control.stopButton()->click();
    }
    EXPECT_EQ(runs, 2);   // clicks on a disabled button do nothing
    EXPECT_EQ(stops, 1);
}
