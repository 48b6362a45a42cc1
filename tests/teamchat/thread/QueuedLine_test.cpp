// A queue of two and the queued bubble's menu: Edit, Don't Send, stale positions.
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/thread/QueuedLine.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/list/TeamMessageMenu.h"

#include <gtest/gtest.h>

TEST(QueuedLine, EditAndDontSendOnAQueueOfTwo)
{
    TeamChatState state;
    const ChatID chat = ChatID::mirel();
    const TeamChatAttachment picture{"shot.png", QByteArray("png"), std::nullopt};
    const auto queue = [&] { return QList<TeamQueued>{{"first", picture}, {"second", std::nullopt}}; };
    EXPECT_EQ(QueuedLine::caption("Mirel"), "Sends when Mirel is done");
    EXPECT_EQ(TeamMessageMenu::printed(QueuedLine::menu(state, chat, 0)), (QStringList{"Edit", "Don't Send"}));

    // Don't Send on the first: the second moves to position 0.
    state.queue().setQueued(chat, queue());
    QueuedLine::menu(state, chat, 0)[1].run();
    EXPECT_EQ(state.queue().queued().value(chat), (QList<TeamQueued>{{"second", std::nullopt}}));

    // Edit replaces the composer's text; the picture queued with it does not come back.
    state.queue().setQueued(chat, queue());
    state.setDraft(chat, "half typed");
    QueuedLine::menu(state, chat, 0)[0].run();
    EXPECT_EQ(state.draft(chat), "first");
    EXPECT_EQ(state.queue().queued().value(chat), (QList<TeamQueued>{{"second", std::nullopt}}));
    EXPECT_EQ(state.attachment(), std::nullopt);

    // A menu made for position 1 after the queue shrank changes nothing.
    const TeamMenu stale = QueuedLine::menu(state, chat, 1);
    stale[0].run();
    stale[1].run();
    EXPECT_EQ(state.draft(chat), "first");
    EXPECT_EQ(state.queue().queued().value(chat).size(), 1);
    // The last entry leaves the chat without a queue; another chat has none.
    QueuedLine::dontSend(state, chat, 0);
    EXPECT_FALSE(state.queue().queued().contains(chat));
    QueuedLine::edit(state, ChatID::dm("x"), 0);
    EXPECT_EQ(state.draft(ChatID::dm("x")), "");
}
