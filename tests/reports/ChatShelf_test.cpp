// The archive rule over the two hand-kept keys and the week limit, and the
// assistant's lists: rooms in the order met, briefs kept apart.
#include "reports/ChatShelf.h"
#include "reports/HubLists.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"

#include <gtest/gtest.h>

namespace {

// Every age in these tests is measured back from this one fixed moment, so the week limit can be
// checked to the second.
const QDateTime shelfNow(QDate(2026, 3, 10), QTime(12, 0, 0));

// A conversation of one turn started at `start`, with `status`.
Conversation shelfChat(const QString& id, const QDateTime& start, const QString& status = "done")
{
    Run turn;
    // The start time is carried only here, in the turn's id: eight days before shelfNow gives
    // "20260302-120000-x". The conversation's own id stays a plain word, which the tests put in
    // the two lists.
    turn.id = start.toString("yyyyMMdd-HHmmss") + "-x";
    turn.status = status;
    return {id, {turn}};
}

}  // namespace

TEST(ChatShelf, ArchiveRuleTable)
{
    FakeClock clock{shelfNow};
    Defaults::shared().setTextList("chats.archived", {"both", "handArchived"});
    Defaults::shared().setTextList("chats.kept", {"both", "kept"});
    // A week is 604800 seconds and the limit is strict: exactly that age is still active, one
    // second more is archived. The archived list wins over the kept list, the kept list wins over
    // age, and a working turn stays active past the week.
    const struct {
        Conversation chat;
        bool archived;
    } table[] = {
        {shelfChat("both", shelfNow), true},                                      // in both keys
        {shelfChat("handArchived", shelfNow), true},
        {shelfChat("kept", shelfNow.addDays(-30)), false},
        {shelfChat("old", shelfNow.addDays(-8)), true},
        {shelfChat("oldWorking", shelfNow.addDays(-8), "working"), false},
        {shelfChat("exactlyAWeek", shelfNow.addSecs(-604800)), false},
        {shelfChat("justOver", shelfNow.addSecs(-604801)), true},
        {Conversation{"noTurns", {}}, false},
    };
    for (const auto& row : table) EXPECT_EQ(ChatShelf::isArchived(row.chat, shelfNow), row.archived) << row.chat.id.toStdString();
    // With no turns there is no first turn to ask for a channel, so the answer falls back to
    // "Mac".
    EXPECT_EQ((Conversation{"noTurns", {}}.channel()), "Mac");

    QList<Conversation> all;
    for (const auto& row : table) all << row.chat;
    EXPECT_EQ(ChatShelf::filtered(all, "all", shelfNow).size(), all.size());
    // Archived are both, handArchived, old and justOver. The other four rows are active, so the
    // two filters split the eight without overlap.
    EXPECT_EQ(ChatShelf::filtered(all, "archived", shelfNow).size(), 4);
    EXPECT_EQ(ChatShelf::filtered(all, "active", shelfNow).size(), 4);
}

TEST(ChatShelf, UnarchivingByHandKeepsItActiveForGood)
{
    FakeClock clock{shelfNow};
    const Conversation old = shelfChat("old", shelfNow.addDays(-20));
    ASSERT_TRUE(ChatShelf::isArchived(old, shelfNow));
    // Setting a mark adds the id to one list and takes it out of the other. Both halves matter,
    // because an id left in both lists would count as archived.
    ChatShelf::set(old, true);
    EXPECT_EQ(Defaults::shared().textList("chats.archived"), QStringList{"old"});
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList());
    ChatShelf::set(old, false);
    EXPECT_EQ(Defaults::shared().textList("chats.archived"), QStringList());
    EXPECT_EQ(Defaults::shared().textList("chats.kept"), QStringList{"old"});
    EXPECT_FALSE(ChatShelf::isArchived(old, shelfNow.addYears(1)));
}

TEST(HubLists, RoomsInTheOrderMetAndBriefsStayBriefs)
{
    FakeClock clock{shelfNow};
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-110000-a", "Q", "done", QString("board")).file("circle", " Sales \n");
    data.chatRun("chat", "20260310-100000-b", "Q", "done", QString("board"));
    data.chatRun("chat", "20260310-090000-c", "Q", "done", QString("board")).file("circle", "Sales");
    data.chatRun("chat", "20260310-080000-d", "Q", "done", QString("brief"));
    data.chatRun("chat", "20260310-070000-e", "Q", "done", QString("telegram"));
    AgentStore& store = data.store();
    // Run a's " Sales \n" is trimmed, so run c adds no second room. Run b has no circle file and
    // gives the empty room name.
    EXPECT_EQ(HubLists::rooms(store), (QStringList{"Sales", ""}));
    EXPECT_EQ(HubLists::allMeetings(store).size(), 3);
    ASSERT_EQ(HubLists::briefs(store).size(), 1);
    EXPECT_EQ(HubLists::briefs(store).first().id, "20260310-080000-d");
    ASSERT_EQ(HubLists::talks(store).size(), 1);
    EXPECT_EQ(HubLists::talks(store).first().id, "20260310-070000-e");
}
