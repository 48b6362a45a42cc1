// The team chat window's entry points on a real offscreen window: the chat it
// opens on, toggling, marking replies seen only while the user can see them (and
// at once when a link opens it while the program is active), a group's composer
// freed when its round ends, minimizing into the dock, an agent's chat by edition, and
// hand edits of the clock style and the assistant's name followed in place, a
// message's menu opened by a click with Control or Meta held, and the runs' notes
// read ahead once its first frame is on the screen.
#include "app/Flavor.h"
#include "app/LoggingNavigation.h"
#include "base/Files.h"
#include "base/Json.h"
#include "platform/Defaults.h"
#include "support/FakeAlerts.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/view/TeamChatParts.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/TeamChat.h"
#include "teamchat/sending/GroupTurns.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatSettings.h"
#include "teamchat/list/TeamChatStart.h"
#include "teamchat/view/TeamComposer.h"
#include "teamchat/view/MineBubble.h"
#include "teamchat/view/RightClickMenu.h"
#include "teamchat/view/TeamChatWindow.h"
#include "teamchat/view/TeamLineView.h"
#include "teamchat/view/TeamThread.h"
#include "teamchat/view/TheirsBubble.h"
#include "ui/MarkdownView.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Waits until the window can be seen by the user (shown, exposed, application active).
bool seen()
{
    return QTest::qWaitFor([] {
        TeamChatWindow* w = TeamChatWindow::existing();
        return w && w->seenByUser();
    }, 5000);
}

// The dock and the hub as the window asks them.
class Neighbours final : public LoggingNavigation {
public:
    bool shown = false;
    QStringList dock, hub;
    bool dockShown() override { return shown; }
    void setDockChatOpen(bool open) override { dock << (open ? "open" : "closed"); }
    bool showInHub(const QString& agent) override
    {
        hub << agent;
        return true;
    }
};

}  // namespace

TEST(TeamChatWindow, OpensOnTheSavedPinnedOrFirstChatAndKeepsASelection)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning", "done", "chat").result("Morning to you.");
    data.mission("mission-m", QJsonObject{{"title", "News"}});
    data.run("mission-m", "20260310-100000", "Pull").report("pull").result("Quiet.");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();

    // A saved key of a chat that is gone: the first pin with a row, the assistant.
    Defaults::shared().set(TeamChatSettings::selected, QStringLiteral("dm:gone"));
    EXPECT_EQ(TeamChatStart::startingChat(store, state), ChatID::mirel());
    Defaults::shared().set(TeamChatSettings::selected, QStringLiteral("mission:mission-m"));
    EXPECT_EQ(TeamChatStart::startingChat(store, state), ChatID::mission("mission-m"));
    state.look().setPins({"dm:gone"});
    Defaults::shared().set(TeamChatSettings::selected, QString());
    EXPECT_EQ(TeamChatStart::startingChat(store, state), ChatID::mission("mission-m"));  // the first unpinned row
    state.look().setPins({"mirel"});

    TeamChatWindows::open();
    ASSERT_TRUE(TeamChatWindow::existing());
    EXPECT_EQ(state.selected(), ChatID::mirel());
    TeamChatWindow* window = TeamChatWindow::existing();
    EXPECT_EQ(window->windowTitle(), "Team chat");
    EXPECT_EQ(window->minimumSize(), QSize(780, 480));
    // The selected chat's thread: the user's message and the reply.
    ASSERT_TRUE(window->thread());
    EXPECT_EQ(window->thread()->chat(), ChatID::mirel());
    const QList<TeamLineView*> rows = window->thread()->rows();
    ASSERT_EQ(rows.size(), 3);  // the day, the message, the reply
    ASSERT_TRUE(rows[1]->mine());
    EXPECT_EQ(rows[1]->mine()->line().text, "Morning");
    ASSERT_TRUE(rows[2]->theirs());
    EXPECT_EQ(rows[2]->theirs()->line().text, "Morning to you.");
    Render::save(Render::grab(window, window->size()), "teamchat-window");

    // A selection is kept by a plain open; the same window comes back, on the chosen thread.
    state.open(ChatID::mission("mission-m"));
    TeamChatWindows::open();
    EXPECT_EQ(state.selected(), ChatID::mission("mission-m"));
    EXPECT_EQ(TeamChatWindow::existing(), window);
    ASSERT_TRUE(window->thread());
    EXPECT_EQ(window->thread()->chat(), ChatID::mission("mission-m"));
    state.setSelected(std::nullopt);
    EXPECT_FALSE(window->thread());
    EXPECT_TRUE(window->emptyLabel()->isVisibleTo(window));
    EXPECT_EQ(window->emptyLabel()->text(), "Select a chat to start messaging");
    EXPECT_TRUE(TeamChat::windowMade());
}

TEST(TeamChatWindow, MarksRepliesSeenOnlyWhileTheUserSeesTheThread)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "One", "done", "chat").result("Reply one.");
    data.chatRun("chat", "20260310-091000", "Two", "working", "chat");
    data.store();
    TeamChatState& state = TeamChat::state();
    const QString seenFile = data.runsDir("chat") + "/20260310-090000/seen";

    // The new-chat pane is in front: nothing is marked.
    state.open(ChatID::mirel());
    state.setPane(TeamChatState::Pane::newAgent);
    TeamChatWindows::open();
    ASSERT_TRUE(seen());
    TeamChatWindows::markSeen();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(seenFile));

    // Hidden: nothing either, though the thread is the pane.
    TeamChatWindow::existing()->hide();
    state.setPane(TeamChatState::Pane::thread);
    TeamChatWindows::markSeen();
    EXPECT_FALSE(QFileInfo::exists(seenFile));

    // Shown with the thread: the finished reply, not the working one.
    TeamChatWindows::open();
    ASSERT_TRUE(seen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(seenFile); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(data.runsDir("chat") + "/20260310-091000/seen"));
    EXPECT_TRUE(TeamChatStart::unseenReplies(ChatID::mirel(), data.store()).isEmpty());
}

TEST(TeamChatWindow, OpenedOnAChatWhileTheProgramIsActiveMarksItsRepliesRead)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "One", "done", "chat").result("Reply one.");
    data.store();
    const QString seenFile = data.runsDir("chat") + "/20260310-090000/seen";

    // Another window of the program is in front, so no activation change follows.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QSignalSpy activation(qGuiApp, &QGuiApplication::applicationStateChanged);

    TeamChatWindows::open(ChatID::mirel());  // as a link does
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(seenFile); }, 5000));
    EXPECT_TRUE(TeamChatWindow::existing()->seenByUser());
    EXPECT_TRUE(activation.isEmpty());
}

TEST(TeamChatWindow, AGroupsComposerIsFreeOnceTheStoreShowsItsLastAnswer)
{
    const QString group = QStringLiteral("group-0000000a");
    ChatData data;
    data.agent("chat");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("chat", "20260310-090000", "mirel").file("group", group.toUtf8());
    auto answer = data.dmRun("person-ann", "20260310-090001", "person:ann", "Hi", "working");
    answer.file("group", group.toUtf8());
    ASSERT_TRUE(GroupRoster::saveRoster(group, {"mirel", "person:ann"}));
    data.store();
    // Ann's answer is the last the round waits for.
    GroupTurns::Turns round;
    round.text = "Hi";
    round.round = "round-0000000a";
    round.current = "20260310-090001";
    round.agent = "person-ann";
    GroupTurns::active().insert(group, round);

    // The window is made on the group, so its thread hears of the store first.
    TeamChatWindows::open(ChatID::dm(group));
    TeamThread* thread = TeamChatWindow::existing()->thread();
    ASSERT_TRUE(thread);
    ASSERT_EQ(thread->chat(), ChatID::dm(group));
    EXPECT_TRUE(thread->composer()->busy());

    answer.status("done").result("All set.");
    data.store();
    EXPECT_FALSE(GroupTurns::busy(group));  // the round has ended
    EXPECT_FALSE(thread->composer()->busy());
    EXPECT_EQ(thread->composer()->placeholder(), "Message " + thread->who().title + "…");
}

TEST(TeamChatWindow, TogglesMinimizesIntoTheDockAndTellsTheDock)
{
    ChatData data;
    data.agent("chat");
    data.store();
    auto* neighbours = new Neighbours;
    Navigation::install(std::unique_ptr<Navigation>(neighbours));
    QStringList& dock = neighbours->dock;
    bool& dockShown = neighbours->shown;

    TeamChatWindows::toggle();  // no window yet: opens it
    ASSERT_TRUE(seen());
    TeamChatWindow* window = TeamChatWindow::existing();
    TeamChatWindows::toggle();
    EXPECT_FALSE(window->isVisible());
    TeamChatWindows::toggle();
    ASSERT_TRUE(seen());

    // Without the dock the window minimizes; with the dock shown it goes into the dock.
    TeamChatWindows::minimize();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
    TeamChatWindows::toggle();  // minimized: opens again rather than hiding
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized() && window->isVisible(); }, 5000));
    dockShown = true;
    TeamChatWindows::minimize();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dock.first(), "open");
    EXPECT_EQ(dock.last(), "closed");
    EXPECT_EQ(dock.count("open"), 3);

    // Closing only hides: the same window comes back.
    TeamChatWindows::open();
    ASSERT_TRUE(seen());
    window->close();
    EXPECT_EQ(TeamChatWindow::existing(), window);
    EXPECT_EQ(dock.last(), "closed");
}

TEST(TeamChatWindow, AnAgentOpensItsChatOrTheHubByEdition)
{
    ChatData data;
    data.agent("chat");
    data.mission("mission-m", QJsonObject{{"title", "News"}});
    AgentStore& store = data.store();
    auto* neighbours = new Neighbours;
    Navigation::install(std::unique_ptr<Navigation>(neighbours));
    QStringList& hub = neighbours->hub;

    // Kept as values: the edition changes below, and with it the objects made so far go.
    const Agent mission = *store.views().agentNamed("mission-m");
    const Agent chat = *store.views().agentNamed("chat");
    TeamChatWindows::open(mission);
    EXPECT_EQ(hub, QStringList{"mission-m"});
    EXPECT_FALSE(TeamChatWindow::existing());

    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "ostrilla");
    ASSERT_EQ(Flavor::current(), Flavor::ostrilla);
    TeamChatWindows::open(mission);
    EXPECT_EQ(TeamChat::state().selected(), ChatID::mission("mission-m"));
    TeamChatWindows::open(chat);
    EXPECT_EQ(TeamChat::state().selected(), ChatID::mirel());
    EXPECT_EQ(hub.size(), 1);
}

// Closing the window with a call on asks first (the close button, Ctrl+W and Esc
// all close it): Cancel keeps the window and the call, "End Call" ends both.
TEST(TeamChatWindow, ClosingItWithACallOnAsksFirst)
{
    ChatData data;
    data.agent("chat");
    AgentStore& store = data.store();
    FakeAlerts alerts;
    TeamChatWindows::open(ChatID::mirel());
    TeamChatWindow* window = TeamChatWindow::existing();
    ASSERT_TRUE(window);
    ASSERT_TRUE(seen());
    TeamChatParts* parts = TeamChatParts::installed();
    ASSERT_TRUE(parts);
    parts->previewCall(ChatID::mirel(), store, false, false);
    ASSERT_EQ(parts->callChat(), ChatID::mirel());

    alerts.answerWith(1);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(parts->callChat(), ChatID::mirel());
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().message, "End the call?");
    EXPECT_EQ(alerts.shown().first().buttons, (QStringList{"End Call", "Cancel"}));

    alerts.answerWith(0);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(parts->callChat());

    // Without a call the window just goes.
    TeamChatWindows::open(ChatID::mirel());
    ASSERT_TRUE(seen());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(alerts.shown().size(), 2);
}

// Nothing hides the call's window and leaves the call listening: a hide no question
// was answered for ends the call; a minimize, with the dock shown too, keeps the
// window on the desktop and the call on.
TEST(TeamChatWindow, HidingItWithACallOnEndsTheCall)
{
    ChatData data;
    data.agent("chat");
    AgentStore& store = data.store();
    FakeAlerts alerts;
    auto* neighbours = new Neighbours;
    neighbours->shown = true;
    Navigation::install(std::unique_ptr<Navigation>(neighbours));
    TeamChatWindows::open(ChatID::mirel());
    TeamChatWindow* window = TeamChatWindow::existing();
    ASSERT_TRUE(window);
    ASSERT_TRUE(seen());
    TeamChatParts* parts = TeamChatParts::installed();
    ASSERT_TRUE(parts);
    parts->previewCall(ChatID::mirel(), store, false, false);
    TeamChatWindows::minimize();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 5000));
    EXPECT_EQ(parts->callChat(), ChatID::mirel());
    TeamChatWindows::open(ChatID::mirel());
    ASSERT_TRUE(seen());
    window->hide();
    EXPECT_FALSE(parts->callChat());
    EXPECT_TRUE(alerts.shown().isEmpty());
}

// The clock style and the assistant's name written into the settings file by hand,
// in place or by a rename, while the window shows: its texts follow, same window, same rows.
TEST(TeamChatWindow, FollowsHandEditsOfTheClockStyleAndTheAssistantsName)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(15, 0))};
    Defaults::shared().setText("clock.style", "12");
    Defaults::shared().remove("mirel.name");
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-140500", "Hello", "done", "chat").result("Hi there.");
    TeamChat::state().look().setPins({"mirel"});
    TeamChat::state().open(ChatID::mirel());
    TeamChatWindows::open();
    TeamChatWindow* window = TeamChatWindow::existing();
    ASSERT_TRUE(window && window->thread());
    TeamThread* thread = window->thread();
    const QList<TeamLineView*> rows = thread->rows();
    ASSERT_EQ(rows.size(), 3);
    ASSERT_TRUE(rows[0]->label() && rows[1]->mine() && rows[2]->theirs());
    const auto texts = [&] {
        return QStringList{rows[0]->label()->text(), rows[1]->mine()->line().time, rows[2]->theirs()->line().time,
                           thread->titleLabel()->text(), thread->composer()->placeholder()};
    };
    ASSERT_TRUE(texts()[0].endsWith("2:05 PM")) << texts().join(" | ").toStdString();
    EXPECT_EQ(texts()[1], "2:05 PM");
    EXPECT_EQ(texts()[3], "Mirel");

    const QString path = Defaults::shared().path();
    const auto edit = [&](const QString& key, const QString& text, bool inPlace) {
        QJsonObject o = Json::readObject(path).value_or(QJsonObject());
        o.insert(key, QJsonObject{{"text", text}});
        const QByteArray bytes = Json::write(o);
        if (!inPlace) return Files::writeAtomic(path, bytes, Files::Private);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(edit("clock.style", "24", true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts()[2] == "14:05"; }, 20000)) << texts().join(" | ").toStdString();
    EXPECT_TRUE(texts()[0].endsWith("</b> 14:05")) << texts()[0].toStdString();
    EXPECT_EQ(texts()[1], "14:05");
    ASSERT_TRUE(edit("mirel.name", "Ada", false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts()[3] == "Ada"; }, 20000)) << texts().join(" | ").toStdString();
    EXPECT_EQ(texts()[4], "Message Ada…");
    EXPECT_EQ(TeamChatWindow::existing(), window);
    EXPECT_EQ(window->thread(), thread);
    EXPECT_EQ(thread->rows(), rows);
    Defaults::shared().remove("mirel.name");
    Defaults::shared().remove("clock.style");
}

// A left click on a message with Control held opens its menu, as a right click does;
// so does one with Meta held (where the Control key reads as Meta). A plain click does not.
// A reply in Markdown, a document view of its own, is no different.
TEST(TeamChatWindow, AClickWithControlOrMetaOnAMessageOpensItsMenu)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning", "done", "chat").result("Morning to you.");
    data.chatRun("chat", "20260310-090100", "Plans?", "done", "chat").result("Two things:\n\n- the **board**\n- the mail\n");
    TeamChat::state().open(ChatID::mirel());
    TeamChatWindows::open();
    TeamChatWindow* window = TeamChatWindow::existing();
    ASSERT_TRUE(window && window->thread());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // What lies under the middle of each message's text.
    const auto under = [](QWidget* text) {
        QWidget* inner = text->childAt(text->rect().center());
        return inner ? inner : text;
    };
    QList<std::pair<QWidget*, RightClickMenu*>> messages;
    bool markdown = false;
    for (TeamLineView* row : window->thread()->rows()) {
        if (row->mine()) messages.append({under(row->mine()->textLabel()), row->mine()->menu()});
        if (TheirsBubble* theirs = row->theirs()) {
            const bool plain = theirs->plainLabel() && theirs->plainLabel()->isVisible();
            markdown = markdown || !plain;
            messages.append({under(plain ? static_cast<QWidget*>(theirs->plainLabel()) : theirs->markdown()), theirs->menu()});
        }
    }
    ASSERT_EQ(messages.size(), 4);
    ASSERT_TRUE(markdown);
    for (const auto& message : messages) {
        QWidget* target = message.first;
        RightClickMenu* menu = message.second;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        EXPECT_FALSE(menu->menu()) << target->metaObject()->className();
        for (const Qt::KeyboardModifier held : {Qt::ControlModifier, Qt::MetaModifier}) {
            QTest::mouseClick(target, Qt::LeftButton, held, target->rect().center());
            ASSERT_TRUE(menu->menu()) << target->metaObject()->className() << " " << held;
            EXPECT_TRUE(menu->menu()->isVisible());
            EXPECT_FALSE(menu->menu()->actions().isEmpty());
            menu->menu()->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->menu(); }, 5000));
        }
    }
    window->close();
}

// The runs' notes are read ahead on a worker once the window's first frame is on the
// screen, not while the window is made and shown: the worker would take a core from it.
TEST(TeamChatWindow, ReadsTheRunsNotesAheadOnceItsFirstFrameIsOnTheScreen)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning", "done", "chat").result("Morning to you.");
    data.mission("mission-r", QJsonObject{{"title", "Reader"}});
    for (int day = 1; day <= 6; ++day) {
        auto run = data.run("mission-r", QString("202603%1-080000").arg(day, 2, 10, QChar('0')), "Pull");
        run.report("pull").result(QString("## Day\n\nReport %1.\n").arg(day)).seen();
        if (day == 2) run.satellite("scout");
    }
    AgentStore& store = data.store();
    // An older member's report in a chat not opened, which the list reads nothing of:
    // only the read-ahead does.
    const ::Run member = store.runs().value("mission-r").at(4);
    ASSERT_EQ(member.id, "20260302-080000");

    TeamChatWindows::open(ChatID::mirel());
    TeamChatWindow* window = TeamChatWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_FALSE(TeamChatCaches::shared().warming());
    EXPECT_EQ(TeamChatCaches::shared().note(member), nullptr);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const TeamChatCaches::RunNote* note = TeamChatCaches::shared().note(member);
        return !TeamChatCaches::shared().warming() && note && note->satellite;
    }, 10000));
    EXPECT_EQ(*TeamChatCaches::shared().note(member)->satellite, std::optional<QString>("scout"));
    window->close();
}
