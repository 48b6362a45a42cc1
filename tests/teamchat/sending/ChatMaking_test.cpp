// Starting direct chats and groups against the stand-in engine, and deleting chats.
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/FakeTrash.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/sending/Contexts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "teamchat/TeamChat.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/TeamChatState.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList withoutContextPath(QStringList args)
{
    const qsizetype at = args.indexOf("--context");
    // Both an absent option (index -1) and a trailing one are left as they are: for {"run",
    // "--context"} the index is 1 and 2 < 2 fails, so nothing is written past the end.
    if (at >= 0 && at + 1 < args.size()) args[at + 1] = "CONTEXT";
    return args;
}

}  // namespace

TEST(ChatMaking, StartingADirectChatMakesThePersonsFolderMarksTheRunAndSelectsIt)
{
    // Set before any chat starts, because both runs below are expected to carry "--model opus".
    Defaults::shared().setText("model.agents", "opus");
    EngineRoot root;
    ChatData data;
    data.agent("chat");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    AgentStore& store = data.store();
    // The answers are used in order: Ann's chat gets 20260310-090000 and the scout's gets
    // 20260310-090100.
    root.script("run", QJsonArray{QJsonObject{{"id", "20260310-090000"}}, QJsonObject{{"id", "20260310-090100"}}});

    // The same person has three spellings here: the contact id "person:ann", the folder
    // "person-ann" and the bare "ann" after --person.
    const TeamContact ann = *Contacts::contact("person:ann", store);
    TeamChatSend::startDM(ann, "Hello Ann", store, TeamChat::state());
    // The selected id is the one the engine answers with, so it has to be waited for. A failure
    // stops the test, since the checks below read that run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TeamChat::state().selected() == ChatID::dm("20260310-090000"); }, 20000));
    EXPECT_TRUE(QFileInfo(data.agentDir("person-ann") + "/persona.md").isFile());  // made before the run
    EXPECT_EQ(withoutContextPath(root.callArgs().value(0)),
              (QStringList{"run", "person-ann", "Hello Ann", "--person", "ann", "--model", "opus", "--kind", "dm",
                           "--context", "CONTEXT"}));
    // The expected text is built again from the same contact and store, so this checks that the
    // context arrives whole without fixing its wording here.
    EXPECT_EQ(root.calls().value(0).value("context").toString(), Contexts::dmContext(ann, store, {}));
    EXPECT_EQ(Files::contents(data.runsDir("person-ann") + "/20260310-090000/dm").value(), QByteArray("person:ann\n"));
    // The new chat is listed under its first run's id.
    EXPECT_TRUE(DirectChats::directChat("20260310-090000", data.store()));

    // A seat no person holds talks through the assistant's folder, without --person.
    const TeamContact scout = *Contacts::contact("mission-b/scout", store);
    TeamChatSend::startDM(scout, "Hi scout", store, TeamChat::state());
    ASSERT_TRUE(QTest::qWaitFor([&] { return TeamChat::state().selected() == ChatID::dm("20260310-090100"); }, 20000));
    EXPECT_EQ(withoutContextPath(root.callArgs().value(1)),
              (QStringList{"run", "chat", "Hi scout", "--model", "opus", "--kind", "dm", "--context", "CONTEXT"}));
    EXPECT_TRUE(root.waitUntilDone());
}

TEST(ChatMaking, StartingAGroupWritesItsRosterAndShowsItAtOnce)
{
    EngineRoot root;
    ChatData data;
    data.agent("chat");
    for (const char* id : {"ann", "bo", "cy"}) data.person(id, DataFolder::personObject(id, QString(id).toUpper()));
    AgentStore& store = data.store();
    root.script("run", QJsonObject{{"status", "working"}, {"folder", false}});
    QList<TeamContact> members;
    // The order cy, ann, bo is deliberately not alphabetical, so the roster check below shows that
    // the order of choosing is kept.
    for (const char* id : {"person:cy", "person:ann", "person:bo"}) members << *Contacts::contact(id, store);

    TeamChatSend::startGroup(members, "Plans for Friday?", store, TeamChat::state());
    // Checked without waiting, as the group must exist before the engine has answered. It is fatal
    // because the next line takes the first key, which an empty map does not have.
    ASSERT_EQ(GroupTurns::fresh().size(), 1);
    const QString id = GroupTurns::fresh().keys().first();
    EXPECT_TRUE(QRegularExpression("^group-[0-9a-f]{8}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(GroupRoster::roster(id), (QStringList{"person:cy", "person:ann", "person:bo"}));
    const auto chat = GroupTurns::chat(id, store);
    ASSERT_TRUE(chat);
    ASSERT_EQ(chat->convs.size(), 3);
    for (const Conversation& c : chat->convs) EXPECT_TRUE(c.turns.isEmpty());
    // Index 1 is Ann because conversations follow the roster. Until a member has a run, the
    // conversation is named from the group id and the contact id.
    EXPECT_EQ(chat->convs[1].id, "pending-" + id + "-person:ann");
    EXPECT_TRUE(GroupTurns::busy(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.calls().size() == 1; }, 20000));
    EXPECT_TRUE(root.waitUntilDone());
}

TEST(ChatMaking, DeletingAChatAsksThenForgetsItsMarksAndCancelChangesNothing)
{
    FakeAlerts alerts;
    FakeTrash trash;
    ChatData data;
    data.agent("chat");
    data.dmRun("chat", "20260310-090000", "mirel", "Hi").sessionID("s1");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    const ChatID dm = ChatID::dm("20260310-090000");
    const ChatID other = ChatID::mission("mission-x");
    state.open(dm);
    // These calls flip a mark, so they set it only if the chat was unmarked before. All three
    // marks are set so that their removal can be seen later.
    state.look().togglePin(dm);
    state.look().toggle(TeamChatLook::KeySet::muted, dm);
    state.look().toggle(TeamChatLook::KeySet::archivedChats, dm);
    // A copy taken before the cancelled delete, so the later comparison covers the whole list and
    // its order.
    const QStringList pins = state.look().pins();

    alerts.answerWith(1);  // "Cancel"
    TeamChatSend::confirmDelete(dm, "Mirel", store, state);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown()[0].message, "Delete “Mirel”?");
    EXPECT_EQ(alerts.shown()[0].informative, "The conversation moves to the Trash. The file manager can put it back.");
    EXPECT_EQ(alerts.shown()[0].buttons, (QStringList{"Delete", "Cancel"}));
    EXPECT_EQ(state.look().pins(), pins);
    EXPECT_TRUE(state.look().muted().contains(dm.key()));
    EXPECT_EQ(state.selected(), dm);
    EXPECT_TRUE(QFileInfo(data.runsDir("chat") + "/20260310-090000").isDir());

    // Deleting another chat leaves the selection alone; a chat that is gone still loses its marks.
    alerts.answerWith(0);
    // mission-x has no data in this test. It is pinned only so that there is a mark for the delete
    // to remove.
    state.look().togglePin(other);
    TeamChatSend::confirmDelete(other, "X", store, state);
    EXPECT_EQ(state.selected(), dm);
    EXPECT_FALSE(state.look().pins().contains(other.key()));

    // Leaves the thread pane first; otherwise the check that deleting returns to it would prove
    // nothing.
    state.setPane(TeamChatState::Pane::profile);
    TeamChatSend::confirmDelete(dm, "Mirel", store, state);
    EXPECT_EQ(state.selected(), std::nullopt);
    EXPECT_EQ(state.pane(), TeamChatState::Pane::thread);
    EXPECT_FALSE(state.look().pins().contains(dm.key()));
    EXPECT_FALSE(state.look().muted().contains(dm.key()));
    EXPECT_FALSE(state.look().archivedChats().contains(dm.key()));
    EXPECT_EQ(Defaults::shared().text("teamchat.selected"), dm.key());  // kept for the next start
    EXPECT_FALSE(QFileInfo(data.runsDir("chat") + "/20260310-090000").exists());

    // The assistant's chat is never deleted, nor asked about.
    TeamChatSend::confirmDelete(ChatID::mirel(), "Mirel", store, state);
    // Three alerts come from the cancelled delete, the one for mission-x and the confirmed one. A
    // fourth would mean the assistant's chat had been asked about.
    EXPECT_EQ(alerts.shown().size(), 3);
}
