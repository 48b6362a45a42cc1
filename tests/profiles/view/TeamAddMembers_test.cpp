// The new-chat pane on a real offscreen widget over a data folder: the rows it
// shows, clicking them or reaching them by Tab, the key monitor's life and Backspace in the search field,
// Cancel, and the send button's state.
#include "agents/People.h"
#include "agents/StoreViews.h"
#include "app/Mirel.h"
#include "profiles/AddMembers.h"
#include "profiles/view/FlowChips.h"
#include "profiles/view/PillStyle.h"
#include "profiles/view/TeamNameGroup.h"
#include "support/EngineRoot.h"
#include "teamchat/view/TeamChatWindow.h"
#include "teamchat/view/TeamSidebar.h"
#include "profiles/view/TeamAddMembers.h"
#include "reports/ReportsList.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Pane = TeamChatState::Pane;

namespace {

void layOutTeam(ChatData& data)
{
    data.agent("chat");
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"role", "Researcher"}}));
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"lead", "gone"},
                                          {"satellites", QJsonArray{ChatData::satellite("scout")}}});
}

// Team chat opened and New Chat chosen from its compose menu, as the user does: the
// window and the pane that picks who meets.
void openNewChat(TeamChatWindow*& window, TeamAddMembers*& pane)
{
    TeamChatWindows::open();
    window = TeamChatWindow::existing();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    auto* sidebar = window->findChild<TeamSidebar*>();
    ASSERT_TRUE(sidebar);
    QTest::mouseClick(sidebar->composeButton(), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 5000));
    QAction* newChat = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "New Chat") newChat = a;
    ASSERT_TRUE(newChat);
    newChat->trigger();
    menu->close();
    pane = window->findChild<TeamAddMembers*>();
    ASSERT_TRUE(pane && pane->isVisible());
}

}  // namespace

TEST(TeamAddMembers, ListsPicksAndTakesTwoBackspacesToDropTheLastChip)
{
    ChatData data;
    layOutTeam(data);
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.newChat();
    TeamAddMembers pane(store, state);
    EXPECT_EQ(pane.shownRows(), (QStringList{"mirel", "#mission-b", "mission-b", "mission-b/scout", "#people", "person:bo"}));
    EXPECT_FALSE(pane.message()->isEnabled());
    EXPECT_EQ(pane.message()->placeholderText(), "Pick who to message");
    EXPECT_FALSE(pane.sendButton()->isEnabled());

    // Shown, one monitor; the field has the focus on the next turn.
    pane.resize(600, 700);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    QPointer<QObject> monitor = state.form().chipKeys();
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.chips()->field()->hasFocus(); }, 5000));  // on appearing
    EXPECT_TRUE(state.form().toFocused());

    // Clicking rows picks (clearing the search) and unpicks (keeping it).
    state.form().setPickSearch("s");
    QTest::mouseClick(pane.row("mission-b/scout"), Qt::LeftButton);
    EXPECT_EQ(state.form().picks(), QStringList{"mission-b/scout"});
    EXPECT_EQ(state.form().pickSearch(), "");
    QTest::mouseClick(pane.row("person:bo"), Qt::LeftButton);
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-b/scout", "person:bo"}));
    EXPECT_TRUE(pane.message()->isEnabled());
    EXPECT_EQ(pane.message()->placeholderText(), "Message");

    // Backspace, another key, Backspace, Backspace, through the application's events.
    QLineEdit* field = pane.chips()->field();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(state.form().chipPicked(), QString("person:bo"));
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(state.form().chipPicked(), std::nullopt);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(state.form().picks(), QStringList{"mission-b/scout"});
    EXPECT_EQ(state.form().chipPicked(), std::nullopt);
    // With text in the field, Backspace edits the text.
    QTest::keyClicks(field, "be");
    EXPECT_EQ(state.form().pickSearch(), "be");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(state.form().pickSearch(), "b");
    EXPECT_EQ(state.form().picks(), QStringList{"mission-b/scout"});
    // Return picks the best match.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-b/scout", "person:bo"}));
    EXPECT_EQ(state.form().pickSearch(), "");

    // The rows are reached by Tab, and Space or Return picks one and picks it off.
    state.form().setPicks({});
    QWidget* row = nullptr;
    for (int i = 0; i < 8 && !row; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QWidget* at = QApplication::focusWidget(); at && at == pane.row(at->objectName())) row = at;
    }
    ASSERT_TRUE(row) << "Tab reached no contact";
    const QString id = row->objectName();
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_EQ(state.form().picks(), QStringList{id});
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(state.form().picks(), QStringList{});
    state.form().setPicks({"mission-b/scout", "person:bo"});

    // Nobody matches.
    state.form().setPickSearch("zzz");
    EXPECT_EQ(pane.shownRows(), QStringList{"No one matches “zzz”."});
    state.form().setPickSearch("");

    // The send button wants words, not only spaces and newlines.
    state.form().setNewMessage(" \n ");
    EXPECT_FALSE(pane.sendButton()->isEnabled());
    state.form().setNewMessage("Hi");
    EXPECT_TRUE(pane.sendButton()->isEnabled());
    state.form().setCreating(true);
    EXPECT_FALSE(pane.sendButton()->isEnabled());
    state.form().setCreating(false);
    state.form().setGroupError(QString("Something went wrong"));
    Render::save(Render::grab(&pane, QSize(600, 700)), "TeamAddMembers");

    // Hidden, the monitor goes and the field counts as unfocused; shown again, one comes back.
    pane.hide();
    EXPECT_FALSE(state.form().chipKeys());
    EXPECT_FALSE(monitor);  // removed, not left behind
    EXPECT_FALSE(state.form().toFocused());
    pane.show();
    EXPECT_TRUE(state.form().chipKeys());

    // Cancel goes back to the thread and keeps what was typed.
    pane.cancelButton()->click();
    EXPECT_EQ(state.pane(), Pane::thread);
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-b/scout", "person:bo"}));
    EXPECT_EQ(state.form().newMessage(), "Hi");
}

TEST(TeamAddMembers, ChipsShowWhatTheUserKnowsAPickBy)
{
    ChatData data;
    layOutTeam(data);
    data.mission("mission-ai-agents", QJsonObject{{"title", "AI agents digest"},
                                                  {"satellites", QJsonArray{ChatData::satellite("hn")}}});
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.newChat();
    TeamAddMembers pane(store, state);
    struct Case {
        QString pick;
        QString label;
    };
    const QList<Case> cases{
        {"mission-ai-agents", "AI agents digest"},  // a mission that names no lead: its title
        {"mission-ai-agents/hn", "hn"},             // a seat: its contact's name
        {"mission-b", "Lead of Beta"},              // a lead the people do not know
        {"person:bo", "Bo"},
        {"mission-gone", "mission-gone"},           // nothing of that name: the raw id
    };
    QStringList picks;
    for (const Case& c : cases) picks << c.pick;
    state.form().setPicks(picks);
    const QList<QToolButton*> chips = pane.chips()->chipButtons();
    ASSERT_EQ(chips.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) EXPECT_EQ(chips[i]->text(), cases[i].label) << cases[i].pick.toStdString();
}

// The meeting pane's way in: "Meeting…" is always on the "To:" line and calls the
// picked agents, each once (a mission for itself and its seats, a person's own
// agent, the assistant in the chair and not invited); with no one to invite it is off.
TEST(TeamAddMembers, PickedAgentsCanMeetThroughTheMeetingButton)
{
    ChatData data;
    layOutTeam(data);
    data.mission("mission-c", QJsonObject{{"title", "Gamma"}});
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.newChat();
    TeamAddMembers pane(store, state);
    pane.resize(600, 700);
    pane.show();
    ASSERT_TRUE(pane.meetingButton());

    struct Case {
        QStringList picks;
        QStringList invited;  // empty: the button is off
    };
    const QList<Case> cases{
        {{}, {}},
        {{"mirel"}, {}},
        {{"mission-b/scout"}, {"mission-b"}},
        {{"mission-b/scout", "mission-c", "mission-b"}, {"mission-b", "mission-c"}},
        {{"mission-b/scout", "person:bo"}, {"mission-b", "person-bo"}},
        {{"mirel", "mission-c"}, {"mission-c"}},
        {{"person:bo", "person:al"}, {"person-bo", "person-al"}},
    };
    for (const Case& c : cases) {
        state.form().setPicks(c.picks);
        const std::string what = c.picks.join(",").toStdString();
        EXPECT_TRUE(pane.meetingButton()->isVisible()) << what;
        EXPECT_EQ(pane.meetingButton()->isEnabled(), !c.invited.isEmpty()) << what;
        EXPECT_EQ(AddMembers::meetingInvites(c.picks).value_or(QStringList{}), c.invited) << what;
    }

    state.form().setPicks({"mission-b/scout", "person:bo", "mission-b"});
    pane.meetingButton()->click();
    EXPECT_EQ(state.pane(), Pane::nameGroup);
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-b", "person-bo"}));
}

// Through the real window: the pencil's New Chat, two people clicked, Meeting…,
// the "New Group" pane listing them, and Create starting the meeting it opens.
TEST(TeamAddMembers, TwoPeopleMeetFromTheTeamChatWindow)
{
    EngineRoot root;
    root.script("board", QJsonObject{{"id", "20260310-090000"}});
    ChatData data;
    data.agent("chat");
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"role", "Researcher"}}));
    data.person("al", DataFolder::personObject("al", "Al", {{"role", "Writer"}}));
    data.agent("person-bo").agent("person-al");
    data.store();
    TeamChatState& state = TeamChat::state();
    TeamChatWindow* window = nullptr;
    TeamAddMembers* pane = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewChat(window, pane));
    ASSERT_EQ(state.pane(), Pane::addMembers);
    ASSERT_TRUE(pane->row("person:bo") && pane->row("person:al"));
    QTest::mouseClick(pane->row("person:bo"), Qt::LeftButton);
    QTest::mouseClick(pane->row("person:al"), Qt::LeftButton);
    ASSERT_TRUE(pane->meetingButton()->isVisible());
    ASSERT_TRUE(pane->meetingButton()->isEnabled());
    QTest::mouseClick(pane->meetingButton(), Qt::LeftButton);

    ASSERT_EQ(state.pane(), Pane::nameGroup);
    auto* group = window->findChild<TeamNameGroup*>();
    ASSERT_TRUE(group && group->isVisible());
    QTest::mouseClick(group->createButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.selected() && state.selected()->kind == ChatID::Kind::meeting; }, 20000));
    ASSERT_EQ(root.callArgs().size(), 1);
    EXPECT_EQ(root.callArgs().first().mid(0, 3), (QStringList{"board", "--with", "person-bo,person-al"}));
    EXPECT_EQ(state.pane(), Pane::thread);
    EXPECT_TRUE(root.waitUntilDone());
    window->close();
}

// A person with no mission meets with a mission: the person's agent folder is
// hidden from the store, yet the pane lists the person, and the meeting's card and
// header name everyone by name, never by folder.
TEST(TeamAddMembers, APersonMeetsAMissionAndIsNamedByName)
{
    EngineRoot root;
    root.script("board", QJsonObject{{"id", "20260310-090000"}});
    ChatData data;
    data.agent("chat");
    data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann", {{"role", "Editor"}}));
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"role", "Researcher"}}));
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"kind", "watch"}, {"lead", "bo"}});
    People::shared().load();
    const std::optional<Person> ann = People::shared().person("ann-1a2b");
    ASSERT_TRUE(ann);
    ASSERT_EQ(People::shared().home(*ann), "person-ann-1a2b");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    TeamChatWindow* window = nullptr;
    TeamAddMembers* pane = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewChat(window, pane));
    ASSERT_TRUE(pane->row("person:ann-1a2b")) << "no row for the person";
    ASSERT_TRUE(pane->row("mission-news")) << "no row for the mission";
    QTest::mouseClick(pane->row("person:ann-1a2b"), Qt::LeftButton);
    QTest::mouseClick(pane->row("mission-news"), Qt::LeftButton);
    QTest::mouseClick(pane->meetingButton(), Qt::LeftButton);

    ASSERT_EQ(state.pane(), Pane::nameGroup);
    auto* group = window->findChild<TeamNameGroup*>();
    ASSERT_TRUE(group && group->isVisible());
    EXPECT_EQ(group->heading()->text(), "4 MEMBERS");
    EXPECT_EQ(state.form().picks(), (QStringList{"person-ann-1a2b", "mission-news"}));
    EXPECT_EQ(group->shownRows(), (QStringList{Mirel::name() + " | in the chair", "Ann | Editor", "News | Watch"}));
    EXPECT_EQ(group->agenda()->placeholderText(), "Ann, News");
    QTest::mouseClick(group->createButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.selected() && state.selected()->kind == ChatID::Kind::meeting; }, 20000));
    ASSERT_EQ(root.callArgs().size(), 1);
    EXPECT_EQ(root.callArgs().first().mid(0, 3), (QStringList{"board", "--with", "person-ann-1a2b,mission-news"}));
    EXPECT_TRUE(root.waitUntilDone());

    store.refresh();
    const QList<Conversation> meetings = store.views().conversations("chat");
    ASSERT_EQ(meetings.size(), 1);
    const ReportsList::Card card = ReportsList::card(meetings.first(), QDateTime::currentDateTime(), &store);
    EXPECT_EQ(card.room.value_or(QString()), "In the room: Ann, News");
    QStringList titles;
    for (const ThreadParts::Attendee& a : ThreadParts::attendees(meetings.first())) titles << a.title;
    EXPECT_EQ(titles.value(0), "Ann");
    window->close();
}
