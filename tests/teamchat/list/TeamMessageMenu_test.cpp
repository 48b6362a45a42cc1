// The message menu as data over the cases that shape it, what its entries do,
// and the two delete questions.
#include "support/FakeAlerts.h"
#include "support/FakeClipboard.h"
#include "support/FakeTrash.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/FakeSpeech.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamMessageMenu.h"
#include "teamchat/thread/TeamReactions.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

Run runOf(AgentStore& store, const QString& agent, const QString& id)
{
    for (const Run& run : store.runs().value(agent))
        if (run.id == id) return run;
    ADD_FAILURE() << "no run " << id.toStdString();
    return {};
}

const TeamMenuItem* find(const TeamMenu& menu, const QString& title)
{
    for (const TeamMenuItem& item : menu)
        if (item.title == title) return &item;
    return nullptr;
}

struct Chats {
    ChatData data;
    Chats()
    {
        data.agent("chat");
        data.chatRun("chat", "20260310-090000", "Replying to Lead:\n> It was quiet\n\n  ").result("  Noted.\n\n");
        data.chatRun("chat", "20260310-091000", "What now?", "done");
        data.chatRun("chat", "20260310-092000", "And then?", "working");
        data.chatRun("chat", "20260310-093000", "Why?", "died").result("Because.");
        data.mission("mission-m", QJsonObject{{"title", "News"}});
        data.run("mission-m", "20260310-100000", "Pull").report("pull").result("Quiet weekend.");
    }
};

}  // namespace

TEST(TeamMessageMenu, EntriesFollowTheMessage)
{
    Chats chats;
    AgentStore& store = chats.data.store();
    TeamChatState& state = TeamChat::state();
    FakeSpeech speech;
    const ChatID mirel = ChatID::mirel();
    const auto lines = [&](const QString& id, bool mine, const QString& agent = "chat", bool report = false) {
        const ChatID chat = agent == "chat" ? mirel : ChatID::mission(agent);
        return TeamMessageMenu::printed(TeamMessageMenu::make(runOf(store, agent, id), mine, report, "Mirel", chat, store, state))
            .join(' ');
    };
    const struct {
        const char* what;
        QString id;
        bool mine;
        QString agent;
        bool report;
        QString expected;
    } cases[] = {
        {"own message, empty after its quote", "20260310-090000", true, "chat", false,
         "[reactions] | | Show Files in File Manager Delete…"},
        {"reply with text", "20260310-090000", false, "chat", false,
         "[reactions] | Reply… Copy Read Aloud Forward ▸(1) | Show Files in File Manager Delete…"},
        {"own message with text", "20260310-091000", true, "chat", false,
         "[reactions] | Reply… Copy Forward ▸(1) | Show Files in File Manager Delete…"},
        {"reply without text", "20260310-091000", false, "chat", false, "[reactions] | | Show Files in File Manager Delete…"},
        {"working reply", "20260310-092000", false, "chat", false, "| Show Files in File Manager Delete… (off)"},
        {"own message of a working run", "20260310-092000", true, "chat", false,
         "[reactions] | Reply… Copy Forward ▸(1) | Show Files in File Manager Delete… (off)"},
        {"reply that died", "20260310-093000", false, "chat", false,
         "Reply… Copy Read Aloud Forward ▸(1) | Show Files in File Manager Delete…"},
        {"report", "20260310-100000", false, "mission-m", true,
         "[reactions] | Reply… Copy Read Aloud Forward ▸(1) | Show Files in File Manager Delete…"},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.id, c.mine, c.agent, c.report), c.expected) << c.what;

    // The reply being read offers to stop; another reply still offers to read.
    speech.speak("Because.", "20260310-093000");
    EXPECT_EQ(lines("20260310-093000", false), "Reply… Copy Stop Reading Forward ▸(1) | Show Files in File Manager Delete…");
    EXPECT_EQ(lines("20260310-090000", false),
              "[reactions] | Reply… Copy Read Aloud Forward ▸(1) | Show Files in File Manager Delete…");
}

TEST(TeamMessageMenu, EntriesActOnTheMessage)
{
    Chats chats;
    AgentStore& store = chats.data.store();
    TeamChatState& state = TeamChat::state();
    FakeSpeech speech;
    FakeClipboard clipboard;
    FakeWorkspace workspace;
    const ChatID mirel = ChatID::mirel();
    const ChatID news = ChatID::mission("mission-m");
    state.open(mirel);
    const ::Run reply = runOf(store, "chat", "20260310-090000");
    TeamMenu menu = TeamMessageMenu::make(reply, false, false, "Mirel", mirel, store, state);

    find(menu, "Copy")->run();
    EXPECT_EQ(clipboard.text(), "Noted.");
    EXPECT_EQ(clipboard.writes, 1);
    find(menu, "Read Aloud")->run();
    EXPECT_EQ(speech.spoken, QStringList{"Noted."});
    EXPECT_EQ(speech.speakingID(), reply.id);
    find(TeamMessageMenu::make(reply, false, false, "Mirel", mirel, store, state), "Stop Reading")->run();
    EXPECT_EQ(speech.stops, 1);
    find(menu, "Show Files in File Manager")->run();
    EXPECT_EQ(workspace.revealed, QStringList{reply.dir()});

    // Reply keeps the chat; Forward lists every other chat and opens the one chosen.
    find(menu, "Reply…")->run();
    EXPECT_EQ(state.quote().value(mirel), (TeamQuote{"Mirel", "Noted.", false}));
    EXPECT_EQ(state.selected(), mirel);
    const TeamMenuItem* forward = find(menu, "Forward");
    ASSERT_EQ(forward->submenu.size(), 1);
    EXPECT_EQ(forward->submenu[0].title, "News");
    forward->submenu[0].run();
    EXPECT_EQ(state.quote().value(news), (TeamQuote{"Mirel", "Noted.", true}));
    EXPECT_EQ(state.selected(), news);
    const TeamMenu fromNews = TeamMessageMenu::make(runOf(store, "mission-m", "20260310-100000"), false, true, "Lead", news, store, state);
    ASSERT_EQ(find(fromNews, "Forward")->submenu.size(), 1);
    EXPECT_EQ(find(fromNews, "Forward")->submenu[0].title, "Mirel");

    // The reaction row marks what is on the message and toggles through the files.
    const TeamMenuItem& row = menu.first();
    ASSERT_EQ(row.kind, TeamMenuItem::Kind::reactions);
    EXPECT_TRUE(row.current.isEmpty());
    row.pick(QStringLiteral("\U0001F525"));
    EXPECT_EQ(TeamReactions::get(reply, false), QStringList{"\U0001F525"});
    EXPECT_EQ(TeamMessageMenu::make(reply, false, false, "Mirel", mirel, store, state).first().current,
              QStringList{"\U0001F525"});
    // The own side's row toggles the question's list.
    TeamMessageMenu::make(reply, true, false, "you", mirel, store, state).first().pick(QStringLiteral("\u2753"));
    EXPECT_EQ(TeamReactions::get(reply, true), QStringList{"\u2753"});
    // A working run's Delete does nothing at all.
    EXPECT_FALSE(TeamMessageMenu::make(runOf(store, "chat", "20260310-092000"), false, false, "Mirel", mirel, store, state)
                     .last()
                     .run);
}

TEST(TeamMessageMenu, DeleteAsksThenTrashesTheWholeRun)
{
    Chats chats;
    AgentStore& store = chats.data.store();
    FakeAlerts alerts;
    FakeTrash trash;
    const ::Run message = runOf(store, "chat", "20260310-091000");
    const ::Run report = runOf(store, "mission-m", "20260310-100000");

    alerts.answerWith(1);  // Cancel
    TeamMessageMenu::deleteMessage(message, false, store);
    EXPECT_TRUE(QFile::exists(message.dir()));
    alerts.answerWith(0);
    TeamMessageMenu::deleteMessage(message, false, store);
    TeamMessageMenu::deleteMessage(report, true, store);
    EXPECT_EQ(trash.trashed, (QStringList{message.dir(), report.dir()}));

    ASSERT_EQ(alerts.shown().size(), 3);
    EXPECT_EQ(alerts.shown()[1].message, "Delete this message and its reply?");
    EXPECT_EQ(alerts.shown()[1].informative,
              "Your message and the reply to it are one run, so they go together. They move to the Trash; the file "
              "manager can put them back.");
    EXPECT_EQ(alerts.shown()[2].message, "Delete this report?");
    EXPECT_EQ(alerts.shown()[2].informative, "It moves to the Trash; the file manager can put it back.");
    EXPECT_EQ(alerts.shown()[2].buttons, (QStringList{"Move to Trash", "Cancel"}));
}
