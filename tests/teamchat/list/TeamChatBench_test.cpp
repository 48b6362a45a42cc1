// The team chat bench on a store with an assistant chat and missions.
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/list/TeamChatBench.h"

#include <gtest/gtest.h>

TEST(TeamChatBench, TimesTheFirstThreeMissionsByTitleAndAsksForTheMenus)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Hi", "done", "chat").result("Hello.");
    for (const char* title : {"An extraordinarily long mission title", "Beta", "Gamma", "Delta"}) {
        const QString name = QString("mission-") + QString(title).left(5).toLower().remove(' ');
        data.mission(name, QJsonObject{{"title", title}});
        data.run(name, "20260310-100000", "Pull").report("pull").result("Quiet.");
    }
    AgentStore& store = data.store();
    QStringList out;
    QList<TeamChatBench::MenuRequest> asked;
    TeamChatBench::run(store, [&](const QString& line) { out << line; }, [&](const TeamChatBench::MenuRequest& r) {
        asked << r;
        return QStringList{"[reactions]", "|", "Copy"};
    });
    EXPECT_EQ(out.first(), "runs: 5, Mirel: 1");
    QStringList threads;
    for (const QString& line : out)
        if (line.startsWith("thread ") && !line.startsWith("thread Mirel")) threads << line.left(34).trimmed();
    // Sorted by title; the first three only, titles cut to 20 characters.
    EXPECT_EQ(threads, (QStringList{"thread An extraordinarily l", "thread Beta", "thread Delta"}));
    EXPECT_TRUE(out.contains("Mirel's reply: [reactions] | Copy"));
    EXPECT_TRUE(out.contains("your message: [reactions] | Copy"));
    EXPECT_TRUE(out.contains("a report: [reactions] | Copy"));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_FALSE(asked[0].mine);
    EXPECT_TRUE(asked[1].mine);
    EXPECT_TRUE(asked[2].report);
    EXPECT_EQ(asked[2].from, "Lead");
    EXPECT_EQ(asked[2].chat, ChatID::mission("mission-anex"));
    EXPECT_EQ(TeamChatBench::timing("x", 12.345), "x                                      12.3 ms");
}
