// The chat list model follows the store and the window's marks.
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamChatList.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(TeamChatList, DerivesAgainWhenTheStoreChangesAndEmitsOnlyRealChanges)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260301-080000", "Hi").result("Hello");
    AgentStore& store = data.store();
    TeamChatList list(store, TeamChat::state(), People::shared());
    EXPECT_EQ(list.badge(), 1);
    ASSERT_EQ(list.rows().size(), 1);
    QSignalSpy rows(&list, &TeamChatList::rowsChanged);
    QSignalSpy badge(&list, &TeamChatList::badgeChanged);
    store.refresh();  // nothing changed
    EXPECT_EQ(rows.count(), 0);
    data.chatRun("chat", "20260301-090000", "Again").result("Hello again");
    data.store();
    EXPECT_EQ(rows.count(), 1);
    ASSERT_EQ(badge.count(), 1);
    EXPECT_EQ(badge.first().first().toInt(), 2);
    TeamChat::state().look().toggle(TeamChatLook::KeySet::muted, ChatID::mirel());
    EXPECT_EQ(list.badge(), 0);
    EXPECT_TRUE(list.rows().first().muted);
}
