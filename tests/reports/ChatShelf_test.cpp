// The archive rule over the two hand-kept keys and the week limit, and the
// assistant's lists: rooms in the order met, what the hub marks read.
#include "hub/ChatShelf.h"
#include "hub/HubLists.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <gtest/gtest.h>

namespace {

const QDateTime now(QDate(2026, 3, 10), QTime(12, 0, 0));

// A conversation of one turn started at `start`, with `status`.
Conversation chat(const QString& id, const QDateTime& start, const QString& status = "done")
{
    Run turn;
    turn.id = start.toString("yyyyMMdd-HHmmss") + "-x";
    turn.status = status;
    return {id, {turn}};
}

}  // namespace

TEST(ChatShelf, ArchiveRuleTable)
{
    FakeClock clock{now};
    Defaults::shared().setTextList("chats.archived", {"both", "handArchived"});
    Defaults::shared().setTextList("chats.kept", {"both", "kept"});
    const struct {
        Conversation chat;
        bool archived;
    } table[] = {
        {chat("both", now), true},                                      // in both keys
        {chat("handArchived", now), true},
        {chat("kept", now.addDays(-30)), false},
        {chat("old", now.addDays(-8)), true},
        {chat("oldWorking", now.addDays(-8), "working"), false},
        {chat("exactlyAWeek", now.addSecs(-604800)), false},
        {chat("justOver", now.addSecs(-604801)), true},
        {Conversation{"noTurns", {}}, false},
    };
    for (const auto& row : table) EXPECT_EQ(ChatShelf::isArchived(row.chat, now), row.archived) << row.chat.id.toStdString();
    EXPECT_EQ((Conversation{"noTurns", {}}.channel()), "Mac");

    QList<Conversation> all;
    for (const auto& row : table) all << row.chat;
    EXPECT_EQ(ChatShelf::filtered(all, "all", now).size(), all.size());
    EXPECT_EQ(ChatShelf::filtered(all, "archived", now).size(), 4);
    EXPECT_EQ(ChatShelf::filtered(all, "active", now).size(), 4);
}

TEST(ChatShelf, UnarchivingByHandKeepsItActiveForGood)
{
    FakeClock clock{now};
    const Conversation old = chat("old", now.addDays(-20));
    ASSERT_TRUE(ChatShelf::isArchived(old, now));
    ChatShelf::set(old, true);
    EXPECT_EQ(Defaults::shared().textList("chats.archived"), QStringList{"old"});
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList());
    ChatShelf::set(old, false);
    EXPECT_EQ(Defaults::shared().textList("chats.archived"), QStringList());
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList{"old"});
    EXPECT_FALSE(ChatShelf::isArchived(old, now.addYears(1)));
}

TEST(HubLists, RoomsInTheOrderMetAndBriefsStayBriefs)
{
    FakeClock clock{now};
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-110000-a", "Q", "done", QString("board")).file("circle", " Sales \n");
    data.chatRun("chat", "20260310-100000-b", "Q", "done", QString("board"));
    data.chatRun("chat", "20260310-090000-c", "Q", "done", QString("board")).file("circle", "Sales");
    data.chatRun("chat", "20260310-080000-d", "Q", "done", QString("brief"));
    data.chatRun("chat", "20260310-070000-e", "Q", "done", QString("telegram"));
    AgentStore& store = data.store();
    EXPECT_EQ(HubLists::rooms(store), (QStringList{"Sales", ""}));
    EXPECT_EQ(HubLists::allMeetings(store).size(), 3);
    ASSERT_EQ(HubLists::briefs(store).size(), 1);
    EXPECT_EQ(HubLists::briefs(store).first().id, "20260310-080000-d");
    ASSERT_EQ(HubLists::talks(store).size(), 1);
    EXPECT_EQ(HubLists::talks(store).first().id, "20260310-070000-e");
}

TEST(HubLists, RunsToMarkFollowTheSelection)
{
    FakeClock clock{now};
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-110000-a", "Newest");
    data.chatRun("chat", "20260309-110000-b", "Older");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    data.run("mission-news", "20260310-100000-p").report("pull");
    data.run("mission-news", "20260310-110000-q").report("pull");
    AgentStore& store = data.store();
    auto ids = [&](const std::optional<HubSelection>& selection) {
        QStringList out;
        for (const ::Run& r : HubLists::runsToMark(store, selection)) out << r.id;
        out.sort();
        return out;
    };
    EXPECT_EQ(ids(std::nullopt), QStringList{"20260310-110000-a"});
    EXPECT_EQ(ids(HubSelection::chat("20260309-110000-b")), QStringList{"20260309-110000-b"});
    EXPECT_EQ(ids(HubSelection::chat("gone")), QStringList());
    EXPECT_EQ(ids(HubSelection::mission("mission-news")), (QStringList{"20260310-100000-p", "20260310-110000-q"}));
    EXPECT_EQ(ids(HubSelection::mission("mission-gone")), QStringList());
    EXPECT_EQ(ids(HubSelection::briefs()), QStringList());
}
