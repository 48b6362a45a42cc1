// Which chats offer a call, and what starting one does while calls are not built in.
#include "calls/AgentCall.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChatModel.h"

#include <gtest/gtest.h>

TEST(AgentCall, DirectChatsAndTheAssistantAreCallableMissionsAndMeetingsNot)
{
    ChatData data;
    data.agent("person-bo");
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    // The run's id, 20260308-090000, is what ChatID::dm takes below.
    data.dmRun("person-bo", "20260308-090000", "person:bo", "Hello Bo");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Board", "done", QString("board"));
    AgentStore& store = data.store();
    // Checks the setup first: if the run were not seen as a direct chat, the first case would fail
    // for a reason that has nothing to do with calls.
    ASSERT_TRUE(TeamChatModel::directChat("20260308-090000", store));

    // The kind of chat decides, not just the agent behind it: "chat" exists as an agent, yet as a
    // mission it is not callable, while the assistant is.
    const struct {
        ChatID chat;
        bool callable;
    } cases[] = {
        {ChatID::dm("20260308-090000"), true},
        {ChatID::dm("nobody"), false},
        {ChatID::mirel(), true},
        {ChatID::mission("mission-news"), false},
        {ChatID::mission("chat"), false},
        {ChatID::meeting("20260310-090000"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(AgentCall::callable(c.chat, store), c.callable) << c.chat.key().toStdString();
}

TEST(AgentCall, TheAssistantIsCallableOnlyWhileItsAgentExists)
{
    ChatData data;
    data.agent("person-bo");
    AgentStore& store = data.store();
    EXPECT_FALSE(AgentCall::callable(ChatID::mirel(), store));
    data.agent("chat");
    // The store was taken before the agent was added, so it has to read the folder again.
    store.refresh();
    EXPECT_TRUE(AgentCall::callable(ChatID::mirel(), store));
}

TEST(AgentCall, StartingSaysCallsAreNotBuiltIn)
{
    ChatData data;
    data.agent("chat");
    AgentCall::start(ChatID::mirel(), data.store(), true, false);
    // Compares the whole list, so a second "call:" line would fail too.
    EXPECT_EQ(TestHome::logLines("call:"), QStringList{"call: not built in"});
}
