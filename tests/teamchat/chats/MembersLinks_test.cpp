// Member lists, highlighted names, the addressed mission member, the card of a
// one-to-one chat and the links of a chat's replies.
#include "app/Mirel.h"
#include "app/Palette.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/MembersLinks.h"

#include <gtest/gtest.h>

namespace {

QColor tintOfMembersLinks(const QString& colour)
{
    Person person;
    person.color = colour;
    return person.tint();
}

// The avatar is left out of the row, so the tests compare it separately.
QStringList rows(const QList<MembersLinks::Member>& members)
{
    QStringList out;
    for (const auto& m : members) out << m.name + " | " + m.about;
    return out;
}

}  // namespace

TEST(Members, OfEachKindOfChat)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "ann", {{"color", "red"}}));
    // The lead is unknown, but the team has satellites, so a general "Lead" row still stands for
    // it. Compare mission-n below: an unknown lead and no satellites give no members at all.
    data.mission("mission-t", QJsonObject{{"title", "Team"}, {"lead", "nobody"},
                                          {"satellites", QJsonArray{ChatData::satellite("scout", {{"sources", QJsonObject{{"hn", "q"}}}}),
                                                                    ChatData::satellite("pen", {{"person", "ann"}})}}});
    data.mission("mission-s", QJsonObject{{"title", "Solo"}, {"lead", "ann"}});
    data.mission("mission-n", QJsonObject{{"title", "Nobody"}, {"lead", "x"}});
    data.dmRun("person-ann", "20260301-080000", "person:ann");
    AgentStore& store = data.store();

    EXPECT_EQ(rows(MembersLinks::members(ChatID::mirel(), store)), QStringList{"Mirel | chief of staff"});
    EXPECT_EQ(MembersLinks::members(ChatID::mirel(), store).first().avatar, TeamAvatar::mirel());
    // The id is that of a real direct chat, but it is asked for as a meeting, and a meeting lists
    // no members.
    EXPECT_TRUE(MembersLinks::members(ChatID::meeting("20260301-080000"), store).isEmpty());
    const auto team = MembersLinks::members(ChatID::mission("mission-t"), store);
    EXPECT_EQ(rows(team), (QStringList{"Lead | reports to you over the team", "scout | reads HN “q”", "pen | reads the web"}));
    EXPECT_EQ(team[0].avatar, TeamAvatar::initial("L", Palette::lead()));
    // The expected colour needs the names of all the mission's satellites, not just this one.
    EXPECT_EQ(team[1].avatar, TeamAvatar::initial("S", Palette::colorOfAgent("scout", {"scout", "pen"})));
    EXPECT_EQ(team[2].avatar, TeamAvatar::initial("A", tintOfMembersLinks("red")));  // the person's look, the seat's name
    EXPECT_EQ(rows(MembersLinks::members(ChatID::mission("mission-s"), store)), QStringList{"ann | runs Solo"});
    EXPECT_TRUE(MembersLinks::members(ChatID::mission("mission-n"), store).isEmpty());
    EXPECT_TRUE(MembersLinks::members(ChatID::mission("mission-gone"), store).isEmpty());
    // Ann has no role, so the text after her name is empty.
    EXPECT_EQ(rows(MembersLinks::members(ChatID::dm("20260301-080000"), store)), QStringList{"ann | "});
    EXPECT_TRUE(MembersLinks::members(ChatID::dm("nothing"), store).isEmpty());
}

TEST(Members, MentionNamesAreKeptForTheLifeOfTheProcess)
{
    ChatData data;
    data.agent("chat").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    data.dmRun("chat", "20260301-080000", "mirel").file("group", "group-0000000a");
    data.dmRun("person-ann", "20260301-080001", "person:ann").file("group", "group-0000000a");
    AgentStore& store = data.store();
    const Mentions::Names first = MembersLinks::mentions(ChatID::dm("group-0000000a"), store);
    // The member names come first, in chat order, and the assistant's name is added once more at
    // the end. That is why "Mirel" appears twice.
    EXPECT_EQ(first.others, (QStringList{"Mirel", "Ann", "Mirel"}));
    EXPECT_EQ(first.me, Mentions::yours());

    // Bo joins after the names were first asked for. The member list then shows three people, but
    // the mention names stay as they were.
    data.dmRun("person-bo", "20260301-080002", "person:bo").file("group", "group-0000000a");
    data.store();
    EXPECT_EQ(MembersLinks::members(ChatID::dm("group-0000000a"), store).size(), 3);
    // The names outlive this test's data folder, so another test in the same process cannot count
    // on fresh mention names for this chat id.
    EXPECT_EQ(MembersLinks::mentions(ChatID::dm("group-0000000a"), store), first);
}

TEST(Members, MentionFindsTheAddressedSatellite)
{
    Agent agent;
    agent.mission = Mission::decode(QByteArray(R"({"title":"T","brief":"","satellites":[{"name":"Scout"},{"name":"pen"},{"name":"two words"}]})"));
    ASSERT_TRUE(agent.mission);
    // A word counts when it starts with "@". Punctuation around the name and its case are ignored,
    // and the answer is the seat name as stored: "@PEN," gives "pen" and "@(scout)" gives "Scout".
    // In "me@scout" the sign is inside the word, so nothing matches.
    const struct {
        const char* text;
        std::optional<QString> want;
    } table[] = {
        {"what do you think @scout.", "Scout"},
        {"@PEN, and @scout!", "pen"},          // the first matching word wins
        {"hey @(scout)", "Scout"},
        {"scout, what's new?", std::nullopt},  // no "@" word
        {"@nobody here", std::nullopt},
        {"@two words", std::nullopt},          // split at white space first
        {"mail me@scout", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : table) EXPECT_EQ(MembersLinks::mention(row.text, agent), row.want) << row.text;
    // An agent without a mission has no satellites to address, so the same word finds nothing.
    EXPECT_FALSE(MembersLinks::mention("@scout", Agent{}));
}

TEST(Members, CardOfAOneToOneChatOnly)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("person-ann", "20260301-070000", "person:ann");
    data.dmRun("chat", "20260301-080000", "mirel").file("group", "group-0000000a");
    data.dmRun("person-ann", "20260301-080001", "person:ann").file("group", "group-0000000a");
    AgentStore& store = data.store();
    // The card is named by the id of the other party, not by the id of the conversation.
    EXPECT_EQ(MembersLinks::dmCard(ChatID::dm("20260301-070000"), store), "person:ann");
    // A group has several members, so no single card fits. An unknown chat and the assistant's own
    // chat give none either.
    EXPECT_FALSE(MembersLinks::dmCard(ChatID::dm("group-0000000a"), store));
    EXPECT_FALSE(MembersLinks::dmCard(ChatID::dm("missing"), store));
    EXPECT_FALSE(MembersLinks::dmCard(ChatID::mirel(), store));
}

TEST(Links, NewestReplyFirstEachLinkOnceTrimmedAndCapped)
{
    ChatData data;
    // The "::" is needed here as well, since Run() of the test class hides the type. The link is
    // followed by a full stop, which must not become part of it.
    const ::Run older = *data.chatRun("chat", "20260301-080000", "a")
                           .result("See https://qt.io/docs. And (https://example.com/a_(b)) too.\n")
                           .read();
    // Repeats the first link with a semicolon after it. Both forms have to be trimmed to the same
    // address to count as one link.
    const ::Run newer = *data.chatRun("chat", "20260302-080000", "b").result("Again: https://qt.io/docs; and `https://x.org/y`\n").read();
    const ::Run none = *data.chatRun("chat", "20260303-080000", "c").read();  // no result.md
    // The runs are passed oldest first, yet the newer reply's links come out first. The repeated
    // link therefore carries the date of the newer run, "02", and the run without a result adds
    // nothing.
    const auto links = MembersLinks::linksIn({older, newer, none});
    QStringList got;
    for (const auto& l : links) got << l.url.toString() + " @" + l.date->toString("dd");
    EXPECT_EQ(got, (QStringList{"https://qt.io/docs @02", "https://x.org/y @02", "https://example.com/a_(b @01"}));

    QString many;
    // The space at the end keeps the addresses apart, so one reply holds 250 different links,
    // host0 to host249.
    for (int i = 0; i < 250; ++i) many += QString::asprintf("http://host%d.example/ ", i);
    const ::Run big = *data.chatRun("chat", "20260304-080000", "d").result(many).read();
    const auto capped = MembersLinks::linksIn({big});
    // The cap keeps the first 200 links in text order, so the last one is host199. A failure must
    // stop here, before last() is called.
    ASSERT_EQ(capped.size(), 200);
    EXPECT_EQ(capped.last().url.toString(), "http://host199.example/");
}
