// The window's root: the sidebar giving way to the profile in a narrow window,
// the published width, the minimum size, marking seen on a selection, pane or
// activation change, the row menu, no keystroke in any of its text fields reading
// a file, and the composer sending through the thread
// to the stand-in engine; Stop from the chat's menu ending what the run left
// running once the engine had its say; drawn in the three list styles, light and dark.
#include "agents/Run.h"
#include "base/Proc.h"
#include "agents/view/PersonForm.h"
#include "app/Appearance.h"
#include "platform/Defaults.h"
#include "profiles/GroupNameModel.h"
#include "profiles/view/FlowChips.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/StatusSheet.h"
#include "profiles/view/TeamAddMembers.h"
#include "profiles/view/TeamNameGroup.h"
#include "support/EngineRoot.h"
#include "support/FileCalls.h"
#include "support/ClockTimers.h"
#include "support/FakeClock.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "support/LogLines.h"
#include "support/Render.h"
#include "support/Sessions.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/TeamListStyle.h"
#include "teamchat/view/ChatListView.h"
#include "teamchat/view/TeamChatView.h"
#include "teamchat/view/TeamComposer.h"
#include "teamchat/view/TeamDetail.h"
#include "teamchat/view/TeamSidebar.h"
#include "teamchat/view/TeamThread.h"
#include "voice/Voice.h"

#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Pane = TeamChatState::Pane;

// Puts the window's root view over one test's data, with a state, recognizer and voice of its own,
// so a case drives the view by changing the state and reads back what it shows or publishes. The
// order of the members matters: the view is built from references to the store, state and voice
// above it and is destroyed before them. Each case makes a fresh Root, so selection, pane and
// drafts do not carry over.
struct Root {
    explicit Root(ChatData& data) : store(data.store()) {}
    AgentStore& store;
    TeamChatState state;
    FakeSpeechRecognizer recognizer;
    Voice voice{recognizer};
    int marks = 0;
    // The callback stands in for marking replies seen and only counts, so the cases check when the
    // view asks for it. It captures this, so a Root must stay where it was made.
    TeamChatView view{store, state, voice, People::shared(), [this] { ++marks; }};
    // The group sheet, over the window while a case types in it.
    std::unique_ptr<GroupNameModel> groupModel;
    // Holds a reference to groupModel, so it is declared after it and destroyed first.
    std::unique_ptr<GroupNameSheet> groupSheet;
    // The status sheet, the same way.
    std::unique_ptr<StatusSheetModel> statusModel;
    // Built on statusModel by reference, with the same order of declaration for the same reason.
    std::unique_ptr<StatusSheet> statusSheet;
};

}  // namespace

TEST(TeamChatView, SidebarGivesWayToTheProfileBelow1112)
{
    // The limit is strict and the same both ways: from 1000, a move of exactly 2 to 1002 or 998
    // does not count, while 2.5 does.
    EXPECT_FALSE(TeamChatView::widthMoved(1000, 1002));
    EXPECT_FALSE(TeamChatView::widthMoved(1000, 998));
    EXPECT_TRUE(TeamChatView::widthMoved(1000, 1002.5));
    EXPECT_TRUE(TeamChatView::widthMoved(1000, 997.5));

    ChatData data;
    data.agent("chat");
    Root root(data);
    root.state.open(ChatID::mirel());
    root.view.show();
    EXPECT_EQ(root.view.minimumSize(), QSize(780, 480));
    EXPECT_EQ(root.view.sidebar()->width(), 330);

    // Only the profile pane hides the sidebar, and only below 1112: 1111 hides it and 1112 brings
    // it back. At 800, far below the limit, the other four panes keep it.
    const struct { Pane pane; int width; bool sidebar; } cases[] = {
        {Pane::profile, 1111, false}, {Pane::profile, 1112, true}, {Pane::profile, 800, false},
        {Pane::thread, 800, true},    {Pane::addMembers, 800, true}, {Pane::nameGroup, 800, true},
        {Pane::newAgent, 800, true},  {Pane::profile, 1400, true},
    };
    for (const auto& c : cases) {
        root.state.setPane(c.pane);
        // Without this detour, going from 1111 to 1112 would be a move of 1 point, and the
        // published width would stay at 1111. By way of 1162 the last step is 50 points, enough to
        // be published.
        root.view.resize(c.width + 50, 600);  // from afar, so the width is published
        QCoreApplication::processEvents();
        root.view.resize(c.width, 600);
        QCoreApplication::processEvents();
        EXPECT_EQ(root.state.look().windowWidth(), c.width) << c.width;
        // Asked relative to the view, so the answer is the column's own shown or hidden flag and
        // does not depend on the window being on a screen.
        EXPECT_EQ(root.view.sidebarColumn()->isVisibleTo(&root.view), c.sidebar) << int(c.pane) << " " << c.width;
    }
    // With the sidebar gone the detail pane takes the whole width.
    root.state.setPane(Pane::profile);
    // This is also the published width that the small moves below are measured from.
    root.view.resize(1000, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(root.view.detail()->width(), 1000);

    // Moves of 2 points or less are not published.
    root.view.resize(1002, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(root.state.look().windowWidth(), 1000);
    // The move is measured from the last published width, not from the last size: 1003 is only 1
    // point from 1002 but 3 from 1000, so it is published. Many small moves therefore cannot add
    // up unnoticed.
    root.view.resize(1003, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(root.state.look().windowWidth(), 1003);
}

// Counts the calls of Root's callback after each change. The view is not shown here, so the counts
// follow from the changes alone; whether the user can see the window is not asked at this level.
TEST(TeamChatView, MarksSeenOnSelectionPaneAndActivation)
{
    ChatData data;
    data.agent("chat");
    data.mission("mission-m", QJsonObject{{"title", "News"}});
    Root root(data);
    EXPECT_EQ(root.marks, 0);
    root.state.open(ChatID::mirel());
    EXPECT_EQ(root.marks, 1);
    // The draft and the list style live in the same state as the selection and the pane, so these
    // two lines show that not every change of the state marks.
    root.state.setDraft(ChatID::mirel(), "typing is no new view");
    root.state.look().setListStyle(TeamListStyle::slack);
    EXPECT_EQ(root.marks, 1);
    // One selection is one mark: the pane stays the thread, so a second call here would mean that
    // the same change was handled twice.
    root.state.open(ChatID::mission("mission-m"));
    EXPECT_EQ(root.marks, 2);
    root.state.setPane(Pane::profile);
    EXPECT_EQ(root.marks, 3);
    root.state.setPane(Pane::thread);
    EXPECT_EQ(root.marks, 4);

    // A right click on a row opens that chat's menu.
    ASSERT_FALSE(root.view.list().rows().isEmpty());
    // The list's signal is sent by hand in place of a mouse event. The menu is looked up right
    // after it, so it has to open without blocking; one that ran its own event loop would hold
    // this line until it was closed.
    Q_EMIT root.view.sidebar()->list()->menuRequested(root.view.list().rows().first(), QPoint(40, 40));
    QMenu* menu = root.view.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();

    // The program going to the background marks nothing; coming back does.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    // The signal alone is sent and the program's real state is left as it was. A count still at 4
    // also shows that opening and closing the row menu marked nothing.
    EXPECT_EQ(root.marks, 4);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(root.marks, 5);
}

TEST(TeamChatView, TheThreadsComposerSendsToTheEngineAndDropsAttach)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    EngineRoot engine;
    engine.script("run", QJsonObject{{"folder", false}});
    // The model chosen for the chat comes back below as the arguments "--model" and "sonnet",
    // which shows that the composer's send goes through the settings.
    Defaults::shared().setText("model.chat", "sonnet");
    ChatData data;
    data.agent("chat");
    Root root(data);
    root.state.open(ChatID::mirel());
    root.view.resize(1100, 700);
    root.view.show();

    TeamThread* thread = root.view.detail()->thread();
    ASSERT_TRUE(thread);
    TeamComposer* composer = thread->composer();
    EXPECT_EQ(composer->chat(), ChatID::mirel());
    EXPECT_FALSE(composer->placeholder().isEmpty());

    // A picture dropped on the thread is what the next message carries.
    QTemporaryDir dir;
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("shot.png")));
    QMimeData dropped;
    // The drop carries the URL of a local file and no image data, so the picture has to exist on
    // disk. The folder is removed when dir goes out of scope, after the engine is done.
    dropped.setUrls({QUrl::fromLocalFile(dir.filePath("shot.png"))});
    ASSERT_TRUE(thread->drop(&dropped));
    EXPECT_TRUE(composer->chip()->isVisibleTo(composer));

    composer->field()->setPlainText("what is this?");
    QTest::keyClick(composer->field(), Qt::Key_Return);
    // The engine runs as a process of its own, so its call turns up some time after the key press
    // and has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() >= 1; }, 20000));
    const QStringList args = engine.callArgs().value(0);
    // Only the first five arguments have a checked order. The image option is looked for anywhere
    // in the list, so other options may come before it.
    EXPECT_EQ(args.mid(0, 5), (QStringList{"run", "chat", "what is this?", "--model", "sonnet"}));
    EXPECT_TRUE(args.contains("--image"));
    // Sending empties both the draft and the attachment; one left behind would go out again with
    // the next message.
    EXPECT_EQ(root.state.draft(ChatID::mirel()), "");
    EXPECT_EQ(root.state.attachment(), std::nullopt);
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(TeamChatView, StopFromTheMenuEndsWhatTheRunLeftRunningOnceTheEngineHadItsSay)
{
    // The run stays, as an engine's run may, with two children in its group; its
    // engine's stop ends the run's own process and leaves them, or does nothing.
    const struct {
        // Each case has a mission of its own, because the log is searched by the mission's name
        // below and a line from the first case must not count for the second.
        QString mission;
        bool engineStops;
        int leftByTheEngine;
    } cases[] = {{"mission-news", true, 2}, {"mission-stuck", false, 3}};
    // Each pass starts a real run of three processes, stops it from the menu, checks what the
    // engine alone achieved, and then moves the clock to let the launcher and Proc end the rest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engineStops ? "the engine stops the run" : "the engine ignores the stop");
        FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
        ClockTimers timers(clock);
        EngineRoot engine;
        // The children sleep for about five minutes, longer than any single wait here, so when
        // they disappear it is because they were ended and not because they finished.
        engine.script("run", QJsonObject{{"hold", true}, {"children", QJsonArray{"sleep 300", "sleep 301"}}});
        engine.script("stop", QJsonObject{{"leave", !c.engineStops}});
        ChatData data;
        data.agent("chat");
        data.mission(c.mission, QJsonObject{{"title", "News"}});
        Root root(data);
        // Both graces run on timers that move only with timers.advance, so nothing is ended early
        // however slow the machine is. The launcher's schedule belongs to this store, while Proc's
        // is shared by the whole process and is put back at the end of the pass.
        root.store.launcher().setScheduleForTesting(timers.schedule());
        Proc::setGroupScheduleForTesting(timers.schedule());
        // The agent is looked up anew on each call, since a refresh may have changed what the
        // store knows. An agent that is not found counts as not working.
        const auto working = [&root, &c] {
            const std::optional<Agent> agent = root.store.views().agentNamed(c.mission);
            return agent && root.store.views().working(*agent);
        };
        root.state.open(ChatID::mission(c.mission));
        root.view.resize(1100, 700);
        root.view.show();
        TeamComposer* composer = root.view.detail()->thread()->composer();
        composer->field()->setPlainText("Go on");
        QTest::keyClick(composer->field(), Qt::Key_Return);

        // A run leads a session of its own: the run and its two children.
        qint64 session = 0;
        // The pid the engine recorded is also the id of the session, which is how the children are
        // found. The wait ends only with all three processes there, as the counts after the stop
        // are taken from that number.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const QJsonObject& call : engine.calls())
                if (call.value("args").toArray().at(0) == "run" && call.value("args").toArray().at(1) == c.mission)
                    session = call.value("pid").toInteger();
            return session > 0 && Sessions::processes(session).size() == 3;
        }, 60000));
        // The store is refreshed by hand instead of waiting for its polling. It has to have shown
        // the run as working once, or the last wait of the pass could succeed without the stop
        // having changed anything.
        ASSERT_TRUE(QTest::qWaitFor([&] { root.store.refresh(); return working(); }, 60000));

        QToolButton* more = nullptr;
        for (QToolButton* button : root.view.findChildren<QToolButton*>())
            if (button->accessibleName() == "More" && button->isVisible()) more = button;
        ASSERT_TRUE(more);
        more->click();
        QAction* stop = nullptr;
        // The view may hold other menus as children, so only an entry of a menu now on the screen
        // is taken.
        for (QMenu* menu : root.view.findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (menu->isVisible() && action->text() == "Stop") stop = action;
        ASSERT_TRUE(stop);
        // Counted before the click because the log may already hold such lines from an earlier
        // pass; the wait below looks for exactly one more.
        const qsizetype stops = TestHome::logLines("vesk stop exit=0").size();
        stop->trigger();

        // The engine's stop comes first, and has its grace.
        const QString stopped = "vesk stop " + c.mission + ":";
        ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("vesk stop exit=0").size() == stops + 1; }, 60000));
        // The clock has not moved yet, so this is the engine's doing alone: 3 less the run's own
        // process leaves 2, and an ignored stop leaves all 3. The empty log below shows that the
        // launcher has not stepped in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Sessions::processes(session).size() == c.leftByTheEngine; }, 60000));
        EXPECT_EQ(TestHome::logLines(stopped), QStringList());
        // The order follows the two waits: first the launcher's for the engine, then Proc's for
        // the group it is ending.
        timers.advance(EngineLauncher::stopGraceMs);
        timers.advance(Proc::groupGraceMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Sessions::processes(session).isEmpty(); }, 60000))
            << Sessions::processes(session).size();
        // The line counts groups and not processes, so it reads the same whether two or three
        // processes were left.
        EXPECT_EQ(TestHome::logLines(stopped), QStringList{stopped + " ended what its runs left running (1 group)"});
        EXPECT_TRUE(QTest::qWaitFor([&] { root.store.refresh(); return !working(); }, 60000));

        // If a check above failed, the sleeping children would otherwise outlive the test.
        Sessions::killAll(session);
        // Proc's schedule would otherwise still refer to timers, which goes out of scope with this
        // pass.
        Proc::setGroupScheduleForTesting({});
        EXPECT_TRUE(engine.waitUntilDone());
    }
}

// Draws one image for each list style, each in light or dark rather than both. The checks cover
// the size, the saving and which parts are visible; no pixels are compared.
TEST(TeamChatView, DrawnInTheThreeListStylesLightAndDark)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning").result("Morning to you.");
    data.mission("mission-m", QJsonObject{{"title", "News"},
                                          {"satellites", QJsonArray{ChatData::satellite("Scout"), ChatData::satellite("Scribe")}}});
    data.run("mission-m", "20260310-100000", "Pull").report("pull").result("Quiet weekend.");
    Root root(data);
    root.state.open(ChatID::mission("mission-m"));
    root.state.setQuote(ChatID::mission("mission-m"), TeamQuote{"Lead", "Quiet weekend.", false});
    // A lone "@" opens the mention list, and the quote above opens the quote bar, so all three
    // images show the composer with both.
    root.state.setDraft(ChatID::mission("mission-m"), "@");
    const struct { TeamListStyle style; bool dark; const char* name; } cases[] = {
        {TeamListStyle::messages, false, "TeamChatView-messages-light"},
        {TeamListStyle::sections, true, "TeamChatView-sections-dark"},
        {TeamListStyle::slack, false, "TeamChatView-slack-light"},
    };
    // Has Qt fill the view with the palette's window colour, so that the light and dark palettes
    // set below show in the background too.
    root.view.setAutoFillBackground(true);
    for (const auto& c : cases) {
        root.view.setPalette(Appearance::palette(c.dark));
        root.state.look().setListStyle(c.style);
        const QImage image = Render::grab(&root.view, QSize(1180, 760));
        EXPECT_EQ(image.size(), QSize(1180, 760));
        EXPECT_FALSE(Render::save(image, c.name).isEmpty());
    }
    ASSERT_TRUE(root.view.detail()->thread());
    EXPECT_TRUE(root.view.detail()->thread()->composer()->mentionList()->isVisibleTo(root.view.detail()->thread()));
    EXPECT_TRUE(root.view.detail()->thread()->composer()->quoteBar()->isVisibleTo(root.view.detail()->thread()));
    root.state.setPane(Pane::profile);
    // 1100 lies below the limit of 1112, so the profile is drawn alone.
    root.view.resize(1100, 760);
    Render::save(Render::grab(&root.view, QSize(1100, 760)), "TeamChatView-profile-narrow");
    EXPECT_FALSE(root.view.sidebarColumn()->isVisibleTo(&root.view));
}

// Typing in any text field of the window reads no file: the open thread stays
// behind the new-chat panes and the person form, and a keystroke reaches only
// what shows the field's text (the composer's draft, the list's search, the
// new-chat form, the group sheet's model, the status sheet's day). The thread
// keeps its rows.
TEST(TeamChatView, NoKeystrokeReadsAFile)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.mission("mission-m", QJsonObject{{"title", "News"}});
    data.agentFile("mission-m", "done", "");
    for (const char* id : {"20260301-090000-aaaa", "20260302-090000-bbbb", "20260303-090000-cccc"})
        data.run("mission-m", id, "What happened?").kind("chat").status("done").result("Nothing much.").seen();
    const QString group = QStringLiteral("group-0000000a");
    // Two runs of different agents that carry the same group id make up one group chat, which the
    // group name row looks up by that id.
    data.dmRun("chat", "20260303-090000", "mirel").file("group", group.toUtf8());
    data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", group.toUtf8());
    const ChatID mission = ChatID::mission("mission-m");

    // Each row readies the window and answers the field to type in.
    struct Row {
        std::string field;
        std::function<QWidget*(Root&)> ready;
        Qt::Key key = Qt::Key_A;
    };
    std::vector<Row> rows = {
        {"composer", [](Root& r) { return r.view.detail()->thread()->composer()->field(); }},
        {"list search", [](Root& r) { return r.view.sidebar()->searchField(); }},
        {"new-chat pick search",
         [](Root& r) -> QWidget* {
             r.state.newChat();
             return r.view.findChild<TeamAddMembers*>()->chips()->field();
         }},
        {"new-chat message",
         [](Root& r) -> QWidget* {
             r.state.newChat();
             r.state.form().setPicks({"mirel"});
             return r.view.findChild<TeamAddMembers*>()->message();
         }},
        {"group topic",
         [](Root& r) -> QWidget* {
             r.state.newChat();
             r.state.form().setPicks({"mission-m"});
             r.state.setPane(Pane::nameGroup);
             return r.view.findChild<TeamNameGroup*>()->agenda();
         }},
        {"group name",
         [group](Root& r) -> QWidget* {
             // A null answer here, as in the other rows, is reported by the loop with the row's
             // name instead of crashing on an empty optional.
             const std::optional<DirectChat> chat = DirectChats::directChat(group, r.store);
             if (!chat) return nullptr;
             r.groupModel = std::make_unique<GroupNameModel>();
             // The sheet is kept in Root, so it stays open while the loop types and is gone before
             // the next row starts.
             r.groupSheet = std::make_unique<GroupNameSheet>(*chat, *r.groupModel, [] {});
             r.groupSheet->show();
             return r.groupSheet->nameField();
         }},
        {"status sheet's day",
         [](Root& r) -> QWidget* {
             const std::optional<Agent> agent = r.store.views().agentNamed("mission-m");
             if (!agent) return nullptr;
             r.statusModel = std::make_unique<StatusSheetModel>();
             // The model is set to end on a date before the sheet is made, so that the sheet opens
             // with its date field in use.
             r.statusModel->setPicked(true);
             r.statusModel->setLength(StatusSheetModel::Length::date);
             r.statusSheet = std::make_unique<StatusSheet>(StatusTarget::of(*agent, r.store), *r.statusModel, [] {});
             r.statusSheet->show();
             // With the day as the current section, the Up key adds one day. A letter would change
             // nothing in a date field, which is why this row has a key of its own.
             r.statusSheet->dateField()->setCurrentSection(QDateTimeEdit::DaySection);
             return r.statusSheet->dateField();
         },
         Qt::Key_Up},
    };
    // Every text field of the new person's form, in the order it shows them.
    static constexpr int personFields = 8;
    // Makes one row for each field, and each of them checks the total, so a ninth field in the
    // form fails all eight rows until the number is raised and the new field gets its own row. The
    // index is captured by value because the function runs long after this loop has ended.
    for (int i = 0; i < personFields; ++i)
        rows.push_back({"new person's field " + std::to_string(i + 1), [i](Root& r) -> QWidget* {
                            r.state.setPane(Pane::newAgent);
                            QList<QWidget*> fields;
                            // The search goes through all levels of the form, so a line edit
                            // inside a compound widget counts as a field too.
                            for (QWidget* w : r.view.findChild<PersonForm*>()->findChildren<QWidget*>())
                                if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) fields << w;
                            EXPECT_EQ(fields.size(), personFields);
                            return i < fields.size() ? fields[i] : nullptr;
                        }});
    // All rows share one set of data, but each has a new Root, so the text typed in one field is
    // not there for the next.
    for (const auto& row : rows) {
        Root root(data);
        root.state.open(mission);
        root.view.resize(1200, 700);
        root.view.show();
        QCoreApplication::processEvents();
        // The thread and its rows are noted before the row opens its pane or sheet, so the
        // comparison at the end covers both the opening and the typing.
        const TeamThread* thread = root.view.detail()->thread();
        ASSERT_TRUE(thread) << row.field;
        const QList<TeamLineView*> lines = thread->rows();
        ASSERT_FALSE(lines.isEmpty()) << row.field;
        QWidget* field = row.ready(root);
        ASSERT_TRUE(field) << row.field;
        // What opening the pane or sheet left to do is done here, so that its reads are not
        // counted as those of the first key.
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->isEnabled()) << row.field;
        // What the list reads ahead of the runs' folders is read by then.
        ASSERT_TRUE(QTest::qWaitFor([] { return !TeamChatCaches::shared().warming(); })) << row.field;

        // What a key does at once and what it posts are counted; the store's own
        // polling, on a timer, is not a keystroke's.
        auto shown = [](QWidget* f) -> QString {
            if (auto* line = qobject_cast<QLineEdit*>(f)) return line->text();
            if (auto* text = qobject_cast<QPlainTextEdit*>(f)) return text->toPlainText();
            return qobject_cast<QDateEdit*>(f)->date().toString(Qt::ISODate);
        };
        const QString before = shown(field);
        qint64 calls = 0;
        QStringList paths;
        // The counter is a running total for the process, so it is compared with its value from
        // before the typing.
        const qint64 runReads = RunFiles::reads();
        for (int i = 0; i < 5; ++i) {
            // The watch covers the key and the events it posts, which sendPostedEvents delivers
            // without running timers. It is stopped before processEvents, where timers may fire,
            // and the counts of the five keys are added up.
            FileCalls::watch(data.path());
            QTest::keyClick(field, row.key);
            QCoreApplication::sendPostedEvents();
            FileCalls::stop();
            calls += FileCalls::count();
            paths << FileCalls::paths();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(calls, 0) << row.field << ": " << paths.join(", ").toStdString();
        // Unlike the watched calls, this covers the whole loop, the processEvents after each key
        // included, so a read of a run's files that a key merely put off shows up here.
        EXPECT_EQ(RunFiles::reads(), runReads) << row.field;
        EXPECT_EQ(root.view.detail()->thread(), thread) << row.field;
        // Pointers are compared, so rows rebuilt with the same text would fail too.
        EXPECT_EQ(thread->rows(), lines) << row.field;
        const QString typed = shown(field);
        if (auto* day = qobject_cast<QDateEdit*>(field)) {
            // Each key moved the day on; the sheet's model follows.
            EXPECT_EQ(day->date(), QDate::fromString(before, Qt::ISODate).addDays(5)) << row.field;
            EXPECT_EQ(root.statusModel->date().date(), day->date()) << row.field;
        } else {
            // Only the end is compared, as a field may have held text before the five keys.
            EXPECT_TRUE(typed.endsWith("aaaaa")) << row.field << ": " << typed.toStdString();
        }
    }
    EXPECT_EQ(TeamChat::state().search(), "");  // the window's own state, not the shared one
}
