// Direct and group chats, rosters, titles, avatars, rounds, the assistant's
// conversations, meetings and lead reports, from fixture data folders.
#include "agents/Person.h"
#include "base/Files.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "support/DataFolder.h"
#include "support/TestHome.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamChatStart.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Pairs members and conversations by index, so convs must be at least as long as members. A chat
// built with fewer conversations would be read past its end here.
QStringList shape(const QList<DirectChat>& chats)
{
    QStringList out;
    for (const DirectChat& chat : chats) {
        QStringList parts;
        for (qsizetype i = 0; i < chat.members.size(); ++i)
            parts << chat.members[i].id + "@" + chat.convs[i].id;
        out << chat.id + ": " + parts.join(" ");
    }
    return out;
}

QStringList ids(const QList<Conversation>& list)
{
    QStringList out;
    for (const Conversation& c : list) out << c.id;
    return out;
}

// The last six characters of a run id are its time, so "20260301-100005" becomes "100005". Commas
// join the runs of one round, and both orders are kept as they came.
QStringList roundIDs(const QList<QList<Run>>& rounds)
{
    QStringList out;
    for (const auto& round : rounds) {
        QStringList r;
        for (const Run& run : round) r << run.id.right(6);
        out << r.join(",");
    }
    return out;
}

// An unreadable folder gives an empty Run, so the test fails on a comparison instead of
// dereferencing an empty optional.
Run read(const DataFolder::RunFolder& f)
{
    return f.read().value_or(Run{});
}

}  // namespace

TEST(DirectChats, OneToOneAndGroupChatsMergedByTheirGroupFileInRosterOrder)
{
    ChatData data;
    data.agent("chat").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    // Two separate direct chats with Ann.
    data.dmRun("person-ann", "20260301-080000", "person:ann");
    // Neither run has a group file, so the two stay separate chats even though the party is the
    // same.
    data.dmRun("person-ann", "20260302-080000", "person:ann");
    // A group of three: the assistant and Ann answered, Bo has not yet.
    data.dmRun("chat", "20260303-090000", "mirel").file("group", "\ngroup-0000000a\n\n");
    // The same group id as above but without the blank lines around it. The two conversations
    // merge only if the id is trimmed before it is compared.
    data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", "group-0000000a");
    // The roster sets the member order, whatever the order of the conversations. "person:nobody"
    // matches no person and drops out, and Bo, who has no conversation yet, gets a placeholder
    // with the id "pending-group-0000000a-person:bo".
    GroupRoster::saveRoster("group-0000000a", {"person:bo", "person:ann", "person:nobody", "mirel"});
    // A group without a roster keeps conversation order.
    data.dmRun("person-bo", "20260304-090001", "person:bo").file("group", "group-000000bb");
    // Written after Bo's run but expected before it: without a roster the members follow
    // directMessages(), which lists the conversations of "chat" before those of "person-bo".
    data.dmRun("chat", "20260304-090000", "mirel").file("group", "group-000000bb");
    // Not a direct message: no dm kind, or no readable party.
    data.chatRun("chat", "20260305-090000", "Hello");
    data.chatRun("chat", "20260305-100000", "Hello", "done", QString("dm"));

    AgentStore& store = data.store();
    // The order is by agent first and newest first within one agent, so it is not one timeline.
    // The kind "dm" is enough to be listed here: 20260305-100000 has no party and still appears,
    // and it drops out later, in directChats().
    EXPECT_EQ(ids(DirectChats::directMessages(store)),
              (QStringList{"20260305-100000", "20260304-090000", "20260303-090000", "20260303-090001",
                           "20260302-080000", "20260301-080000", "20260304-090001"}));
    QList<DirectChat> chats = DirectChats::directChats(store);
    const QStringList got = shape(chats);
    ASSERT_EQ(got.size(), 4);
    // A one-to-one chat takes its conversation's id as its own id, and the newer one comes first.
    EXPECT_EQ(got.mid(0, 2), (QStringList{"20260302-080000: person:ann@20260302-080000",
                                          "20260301-080000: person:ann@20260301-080000"}));
    // Groups follow in no fixed order.
    EXPECT_TRUE(got.contains("group-0000000a: person:bo@pending-group-0000000a-person:bo "
                             "person:ann@20260303-090001 mirel@20260303-090000"))
        << got.join("\n").toStdString();
    EXPECT_TRUE(got.contains("group-000000bb: mirel@20260304-090000 person:bo@20260304-090001"))
        << got.join("\n").toStdString();

    const auto group = DirectChats::directChat("group-0000000a", store);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title(), "Bo, Ann & Mirel");
    // The home is the folder of the assistant's run, although Mirel is last in the roster. Bo's
    // placeholder has no run and so cannot supply a folder.
    EXPECT_EQ(group->home(), data.runsDir("chat") + "/20260303-090000");
    EXPECT_EQ(group->avatar(), TeamAvatar::group({group->members[0].avatar, group->members[1].avatar,
                                                 group->members[2].avatar}));
    EXPECT_FALSE(DirectChats::directChat("group-zzzzzzzz", store));
    // A one-to-one chat is looked up by conversation id, and its title is the name of the other
    // party.
    EXPECT_EQ(DirectChats::directChat("20260301-080000", store)->title(), "Ann");
}

TEST(DirectChats, GroupHomeFilesGiveNameIconAndColour)
{
    ChatData data;
    data.agent("chat");
    // The group files below are written into this run's folder while the same DirectChat object
    // stays in use. The changing answers show that title(), icon() and color() read the files at
    // the time of the call.
    auto home = data.dmRun("chat", "20260303-090000", "mirel");
    DirectChat chat{"group-0000000a", {}, {}};
    chat.members = {TeamContact{"mirel", "Mirel", "", TeamAvatar::mirel(), {}},
                    TeamContact{"person:ann", "Ann", "", TeamAvatar::initial("A", Qt::red), {}}};
    // The second conversation has no runs, so the home can come only from the first.
    chat.convs = {Conversation{"20260303-090000", {read(home)}}, Conversation{"pending-x", {}}};

    EXPECT_EQ(chat.title(), "Mirel & Ann");
    EXPECT_FALSE(chat.icon());
    EXPECT_FALSE(chat.color());
    // A blank name file still counts as a name and gives an empty title. The joined member names
    // are used when there is no such file.
    home.file("group-name", "  \n");
    EXPECT_EQ(chat.title(), "");
    home.file("group-name", "Plans\n");
    EXPECT_EQ(chat.title(), "Plans");
    // Only the first emoji is taken from the file, and the cat is ignored.
    home.file("group-icon", "🦊🐱\n");
    EXPECT_EQ(chat.icon(), "🦊");
    EXPECT_EQ(chat.avatar(), TeamAvatar::emoji("🦊"));
    // Colour names are case-sensitive, so "Blue" gives no colour. Spaces and line ends after the
    // name do not matter, as "blue \n\n" shows below.
    home.file("group-color", "Blue\n");
    EXPECT_FALSE(chat.color());
    home.file("group-color", "blue \n\n");
    EXPECT_EQ(chat.color(), Person::colors().first().color);
    EXPECT_EQ(chat.avatar(), TeamAvatar::emoji("🦊", Person::colors().first().color));

    // No runs yet: no home, so no name file, icon or colour.
    DirectChat waiting{"group-0000000b", chat.members, {Conversation{"pending-a", {}}, Conversation{"pending-b", {}}}};
    EXPECT_FALSE(waiting.home());
    EXPECT_FALSE(waiting.icon());
    EXPECT_EQ(waiting.title(), "Mirel & Ann");
    // With no members there are no names to join, so the title is empty.
    EXPECT_EQ(DirectChat{}.title(), "");
}

TEST(DirectChats, RoundsGroupByRoundFileOrByQuestionWithinAMinute)
{
    ChatData data;
    // Runs a, b and h share the round "X", with and without a line end. An explicit round holds
    // however far apart the runs are: h comes three hours later and still joins.
    const auto a = data.chatRun("chat", "20260301-100000", "Hi").file("round", "X\n");
    const auto c = data.chatRun("chat", "20260301-110000", "Q");
    const auto e = data.chatRun("chat", "20260301-120000", "Z");
    const auto h = data.chatRun("chat", "20260301-130000", "Later").file("round", "X");
    const auto b = data.chatRun("person-ann", "20260301-100005", "Hi").file("round", "X");
    // Without a round file, the same question within a minute makes a round. This run is 59
    // seconds after 110000 and joins it. The next pair, 120000 and 120100, is exactly 60 seconds
    // apart and stays split.
    const auto d = data.chatRun("person-ann", "20260301-110059", "Q");
    const auto f = data.chatRun("person-ann", "20260301-120100", "Z");
    // The id has no date to measure a gap from, so the run stands alone although its question "Z"
    // matches two others.
    const auto g = data.chatRun("person-ann", "zz-nostamp-120130", "Z");
    DirectChat chat{"group-0000000a", {TeamContact{}, TeamContact{}},
                    {Conversation{"c1", {read(a), read(c), read(e), read(h)}},
                     Conversation{"c2", {read(b), read(d), read(f), read(g)}}}};
    // A round is placed by its first run, so the late 130000 does not move the first round behind
    // the others.
    EXPECT_EQ(roundIDs(DirectChats::rounds(chat)),
              (QStringList{"100000,100005,130000", "110000,110059", "120000", "120100", "120130"}));
    EXPECT_FALSE(chat.working());
    // One working turn, added as the last of a single conversation, is enough to make the whole
    // chat count as working.
    chat.convs[1].turns << read(data.chatRun("person-ann", "20260301-140000", "Q", "working"));
    EXPECT_TRUE(chat.working());
}

TEST(DirectChats, AssistantConversationsMeetingsAndLeadReports)
{
    ChatData data;
    data.agent("chat");
    // Written before the earlier run on purpose of order: the expected lists must follow the ids,
    // not the order in which the folders were made.
    data.chatRun("chat", "20260301-080000", "From Telegram", "done", QString("telegram"));
    data.chatRun("chat", "20260301-070000", "From the Mac");
    data.chatRun("chat", "20260301-090000", "Board", "done", QString("board"));
    data.chatRun("chat", "20260302-090000", "Board 2", "done", QString("board"));
    data.dmRun("chat", "20260301-100000", "mirel");
    data.mission("mission-m", QJsonObject{{"title", "M"}});
    data.run("mission-m", "20260301-060000", "Pull").report("pull");
    // This pull belongs to a satellite, so it is left out of the reports although its kind
    // matches. The run at 060000 is the mission's own pull and is kept.
    data.run("mission-m", "20260301-070000", "Pull").report("pull").satellite("scout");
    data.run("mission-m", "20260302-060000", "Check").report("check");

    AgentStore& store = data.store();
    // These run oldest first, while the meetings on the next line run newest first. Telegram runs
    // and runs without a kind both belong here; "board" and "dm" runs do not.
    EXPECT_EQ(ids(DirectChats::mirelConversations(store)), (QStringList{"20260301-070000", "20260301-080000"}));
    EXPECT_EQ(ids(DirectChats::meetings(store)), (QStringList{"20260302-090000", "20260301-090000"}));
    QStringList reports;
    // The leading "::" is needed: the test body is a member of a class derived from testing::Test,
    // whose own Run() would hide the type. Helpers outside the tests can write plain Run.
    for (const ::Run& r : DirectChats::reports(store, *store.views().agentNamed("mission-m"))) reports << r.id;
    EXPECT_EQ(reports, (QStringList{"20260302-060000", "20260301-060000"}));
}

TEST(DirectChats, WithoutTheAssistantsAgentThereAreNoAssistantChats)
{
    ChatData data;
    data.agent("person-ann");
    // The run is an ordinary chat, but it belongs to another agent. It must not be taken as the
    // assistant's when there is no "chat" agent.
    data.chatRun("person-ann", "20260301-070000", "Only a person's chat");
    AgentStore& store = data.store();
    EXPECT_FALSE(store.views().chatAgent());
    EXPECT_TRUE(DirectChats::mirelConversations(store).isEmpty());
    EXPECT_TRUE(DirectChats::meetings(store).isEmpty());
}

TEST(GroupTurns, RosterReadsOnlyAListOfTexts)
{
    ChatData data;
    EXPECT_FALSE(GroupRoster::roster("group-00000001"));
    EXPECT_TRUE(GroupRoster::saveRoster("group-00000001", {"mirel", "person:ann"}));
    // The order of the ids must survive saving and loading, because it becomes the member order of
    // the group.
    EXPECT_EQ(GroupRoster::roster("group-00000001"), (QStringList{"mirel", "person:ann"}));
    EXPECT_EQ(GroupRoster::dir(), TestHome::dataFolder() + "/groups");
    // In the first row one number among the texts rejects the whole list, not just that entry. The
    // others are a text in place of a list, a missing key, a bare list and plain text.
    const struct {
        const char* bytes;
    } broken[] = {{"{\"members\": [\"mirel\", 3]}"}, {"{\"members\": \"mirel\"}"}, {"{}"}, {"[\"mirel\"]"}, {"not json"}};
    for (const auto& row : broken) {
        // Must succeed for the check to mean anything: after a failed write, a missing file or the
        // previous row's file would also give no roster.
        ASSERT_TRUE(Files::writeAtomic(GroupRoster::dir() + "/group-00000002.json", row.bytes));
        EXPECT_FALSE(GroupRoster::roster("group-00000002")) << row.bytes;
    }
    // An id that would leave the folder names no roster and writes nothing.
    EXPECT_FALSE(GroupRoster::saveRoster("../escape", {"mirel"}));
    EXPECT_FALSE(QFile::exists(TestHome::dataFolder() + "/escape.json"));
    EXPECT_FALSE(GroupRoster::roster("../group-00000001"));
}

TEST(TeamChatEntries, DirectChatsInTheChatListsOrder)
{
    DataFolder data(TestHome::dataFolder());
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // Writes the party with a line end and returns the run folder, so that a group file can be
    // chained on.
    const auto dm = [&](const QString& agent, const QString& id, const QString& party) {
        return data.run(agent, id, "Hi").status("done").kind("dm").file("dm", (party + "\n").toUtf8());
    };
    dm("person-ann", "20260301-080000", "person:ann");
    dm("chat", "20260302-080000", "mirel").file("group", "group-0000000a");
    dm("person-ann", "20260302-080001", "person:ann").file("group", "group-0000000a");
    dm("chat", "20260303-080000", "mirel");
    AgentStore& store = AgentStore::shared();
    // This test fills the folder through DataFolder and uses the shared store and people list.
    // Both have to read the folder again once the files are written, or they could answer from
    // older data.
    store.refresh();
    People::shared().load();

    QStringList got;
    for (const TeamChatStart::DirectChatIDs& chat : TeamChatStart::listedDirectChats(store)) got << chat.id + ": " + chat.members.join(" ");
    // Groups and one-to-one chats are sorted together, newest first: the group of 2 March stands
    // between the chats of 3 March and 1 March. DirectChats::directChats() instead puts the groups
    // last.
    EXPECT_EQ(got, (QStringList{"20260303-080000: mirel", "group-0000000a: mirel person:ann", "20260301-080000: person:ann"}));
}
