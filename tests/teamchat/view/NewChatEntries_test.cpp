// The two entry points that start a chat: File › New Chat and a link to a person.
#include "profiles/view/TeamAddMembers.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/view/TeamChatView.h"
#include "teamchat/view/TeamChatWindow.h"
#include "teamchat/view/TeamDetail.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(NewChatEntries, OpenTheWindowOnTheNewChatPaneWithNothingOrThePersonPicked)
{
    ChatData data;
    data.agent("chat");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // Called only for its effect, as the store it returns is not used here.
    data.store();
    TeamChatState& state = TeamChat::state();
    // Leftovers of an earlier visit: the empty picks and search below prove that newChat() clears
    // them, not that they were empty from the start.
    state.form().setPicks({"stale"});
    state.form().setPickSearch("old");

    TeamChatWindows::newChat();
    TeamChatWindow* window = TeamChatWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(state.pane(), TeamChatState::Pane::addMembers);
    EXPECT_EQ(state.form().picks(), QStringList());
    EXPECT_EQ(state.form().pickSearch(), "");
    TeamDetail* detail = window->view()->detail();
    ASSERT_TRUE(detail->addMembers());
    EXPECT_EQ(detail->current(), detail->addMembers());

    // Leaves the pane first, or the next check of it would pass on what newChat() had set.
    state.setPane(TeamChatState::Pane::thread);
    TeamChatWindows::newTeamChat({"person:ann"});
    // The same pointer means that the open window is used again, so detail, taken from it above,
    // still holds for the checks that follow.
    EXPECT_EQ(TeamChatWindow::existing(), window);
    EXPECT_EQ(state.pane(), TeamChatState::Pane::addMembers);
    EXPECT_EQ(state.form().picks(), QStringList{"person:ann"});
    EXPECT_EQ(detail->current(), detail->addMembers());
    auto* pane = qobject_cast<TeamAddMembers*>(detail->addMembers());
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->shownRows().contains("person:ann"));
}
