// The contact list, group member look-ups, the other party of a direct chat,
// seat names and channel words, from fixture data folders.
#include "app/Mirel.h"
#include "app/Palette.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Sets nothing but the colour on a default Person, so the expected tint comes from Person::tint()
// itself and no colour value is copied into the test.
QColor tintOf(const QString& colour)
{
    Person person;
    person.color = colour;
    return person.tint();
}

// The fourth part is added only when shortName is set, so a row with three parts also asserts that
// there is no short name. An empty detail keeps its separator, as in "person:cy | cy | ".
QStringList rows(const QList<TeamContact>& contacts)
{
    QStringList out;
    for (const TeamContact& c : contacts)
        out << c.id + " | " + c.name + " | " + c.detail + (c.shortName ? " | " + *c.shortName : QString());
    return out;
}

// QJsonObject::insert replaces an existing key, so a "title" in extra would win over the argument.
QJsonObject mission(const QString& title, const QJsonObject& extra = {})
{
    QJsonObject o{{"title", title}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

}  // namespace

TEST(Contacts, WithNothingTheAssistantIsAlone)
{
    ChatData data;
    const auto list = Contacts::contacts(data.store());
    // Has to stop the test on failure, because first() below must not be called on an empty list.
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().id, "mirel");
    EXPECT_EQ(list.first().name, Mirel::name());
    EXPECT_EQ(list.first().detail, "chief of staff");
    EXPECT_EQ(list.first().avatar, TeamAvatar::mirel());
    EXPECT_FALSE(list.first().shortName);
}

TEST(Contacts, ListsLeadsSeatsAndPeopleWithoutAMission)
{
    ChatData data;
    // Ann, Cy and Dee each get a place on a mission below and Bo gets none. That is why Bo alone
    // is expected with a "person:" row.
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"color", "teal"}}));
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"role", "Researcher"}, {"sources", QJsonObject{{"hn", "agents"}}}}));
    data.person("cy", DataFolder::personObject("cy", "cy"));
    data.person("dee", DataFolder::personObject("dee", "Dee"));
    // Sorted by title, case-insensitive: alpha, Beta, gamma, Zeta.
    data.mission("mission-z", mission("Zeta", {{"lead", "ann"}, {"sources", QJsonObject{{"reddit", QJsonArray{"qt"}}}}}));
    // The lead "gone" matches no person, so the row falls back to the seat name "Lead". The seat
    // "pen" is held by a person, so its row shows "cy" while its id stays "mission-b/pen".
    data.mission("mission-b", mission("Beta", {{"lead", "gone"},
                                               {"satellites", QJsonArray{ChatData::satellite("scout"),
                                                                         ChatData::satellite("pen", {{"person", "cy"}})}}}));
    data.mission("mission-a", mission("alpha", {{"lead", "x"}, {"kind", "heartbeat"}, {"sources", QJsonObject{{"hn", "ai"}}}}));
    data.mission("mission-g", mission("gamma", {{"lead", "y"}, {"kind", "watch"}}));
    // A mission without a lead gives no row of its own here, just the row of its satellite.
    data.mission("mission-n", mission("No lead", {{"satellites", QJsonArray{ChatData::satellite("solo")}}}));
    // The "archived" file keeps the whole mission out of the list, although its lead Ann exists.
    // Ann still appears through mission-z.
    data.mission("mission-old", mission("Old", {{"lead", "ann"}})).agentFile("mission-old", "archived", "");
    // With no satellites and no known lead, the role names the seat: "Editor of Roled", with
    // "Editor" as the short name.
    data.mission("mission-r", mission("Roled", {{"lead", "q"}, {"role", "Editor"}, {"kind", "task"}}));
    data.mission("mission-s", mission("Seated", {{"lead", "dee"}, {"satellites", QJsonArray{ChatData::satellite("x")}}}));

    // The order is the assistant, then the missions by title with the lead before the satellites,
    // then people without a mission. A lead who is a known person shows the person's name and no
    // short name. An unknown lead gives "seat of title" and the seat as short name, as in "Watcher
    // of gamma" and "Watcher".
    const QStringList want{
        "mirel | Mirel | chief of staff",
        "mission-a | Heartbeat of alpha | works alone · reads HN “ai” | Heartbeat",
        "mission-b | Lead of Beta | orchestrates the team · reports to you | Lead",
        "mission-b/scout | scout | on Beta · reads the web",
        "mission-b/pen | cy | on Beta · reads the web",
        "mission-g | Watcher of gamma | Watch | Watcher",
        "mission-n/solo | solo | on No lead · reads the web",
        "mission-r | Editor of Roled | Task | Editor",
        "mission-s | Dee | lead of Seated · reports to you",
        "mission-s/x | x | on Seated · reads the web",
        "mission-z | Ann | on Zeta · reads r/qt",
        "person:bo | Bo | Researcher · reads HN “agents”",
    };
    AgentStore& store = data.store();
    // "works alone" replaces the kind only when it equals the seat name: the heartbeat's short name is its seat.
    EXPECT_EQ(rows(Contacts::contacts(store)), want);

    const auto ann = Contacts::contact("mission-z", store);
    // The optional is dereferenced on the next line, so a miss has to end the test here.
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->avatar, TeamAvatar::initial("A", tintOf("teal")));
    // No person stands behind this seat, so the letter comes from "Lead" and the colour from the
    // palette.
    EXPECT_EQ(Contacts::contact("mission-b", store)->avatar, TeamAvatar::initial("L", Palette::lead()));
    EXPECT_EQ(Contacts::contact("mission-g", store)->avatar,
              TeamAvatar::initial("W", Palette::colorOfKind(QString("watch"))));
    // The colour is worked out from the name together with the names of the mission's satellites,
    // so the expected value needs the same list in the same order.
    EXPECT_EQ(Contacts::contact("mission-b/scout", store)->avatar,
              TeamAvatar::initial("S", Palette::colorOfAgent("scout", {"scout", "pen"})));
    // The letter is "C" from the person cy, not "P" from the seat pen. Cy has no colour set, and
    // the expected tint is then the member colour.
    EXPECT_EQ(Contacts::contact("mission-b/pen", store)->avatar, TeamAvatar::initial("C", Palette::member()));
    EXPECT_FALSE(Contacts::contact("person:cy", store));  // on a mission: not listed by person
    EXPECT_FALSE(Contacts::contact("mission-old", store));

    // A person on a mission is still found as a group member, with the stored role.
    const auto cy = Contacts::memberContact("person:cy", store);
    ASSERT_TRUE(cy);
    // Cy was stored without a role, so the detail is empty and the row ends in its separator.
    EXPECT_EQ(rows({*cy}), QStringList{"person:cy | cy | "});
    EXPECT_EQ(Contacts::memberContact("mission-b/scout", store)->name, "scout");
    // Two different misses: an unknown person, and an unknown seat on a mission that does exist.
    EXPECT_FALSE(Contacts::memberContact("person:nobody", store));
    EXPECT_FALSE(Contacts::memberContact("mission-b/nobody", store));
}

TEST(Contacts, MissionAndMemberOfAnIdentity)
{
    // Both answers are derived from the id. Empty pieces between slashes are dropped, so
    // "/mission-x//scout/" still gives "mission-x" and "scout". An id of slashes alone gives two
    // empty texts, which is not the same as having no value.
    const struct {
        const char* id;
        std::optional<QString> mission;
        std::optional<QString> member;
    } table[] = {
        {"person:abc", std::nullopt, std::nullopt},
        {"mirel", std::nullopt, std::nullopt},
        {"mission-x", "mission-x", std::nullopt},
        {"mission-x/scout", "mission-x", "scout"},
        {"/mission-x//scout/", "mission-x", "scout"},
        {"//", "", ""},
    };
    for (const auto& row : table) {
        TeamContact c{row.id, {}, {}, {}, {}};
        EXPECT_EQ(c.mission(), row.mission) << row.id;
        EXPECT_EQ(c.member(), row.member) << row.id;
    }
}

TEST(Contacts, DirectChatPartyFallsBackWhenTheAgentIsGone)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"role", "Researcher"}}));
    data.mission("mission-b", mission("Beta", {{"satellites", QJsonArray{ChatData::satellite("scout")}}}));
    data.dmRun("person-ann", "20260301-100000", "person:ann");
    data.dmRun("chat", "20260301-100100", "person:zed");
    data.dmRun("chat", "20260301-100200", "mission-b/gone");
    data.dmRun("chat", "20260301-100300", "mission-old");
    // Blank lines and spaces around the party must be trimmed before the look-up, or the seat
    // scout would not be found.
    data.dmRun("chat", "20260301-100400", "\n\n mission-b/scout \n\n");
    data.chatRun("chat", "20260301-100500", "No party", "done", "dm");

    AgentStore& store = data.store();
    // Returns a copy, so the result does not depend on the list being looped over. An id that is
    // not found gives an empty Conversation, which shows up as "none" in party() below.
    const auto conversation = [&](const QString& agent, const QString& id) {
        for (const Conversation& c : store.views().conversations(agent))
            if (c.id == id) return c;
        return Conversation{};
    };
    const auto party = [&](const QString& agent, const QString& id) {
        const auto c = Contacts::dmWith(conversation(agent, id), store);
        return c ? c->id + " | " + c->name + " | " + c->detail : QString("none");
    };
    EXPECT_EQ(party("person-ann", "20260301-100000"), "person:ann | Ann | Researcher");
    // The id is kept in all three fallbacks, while the name depends on its form: a fixed text for
    // a person, the last part for a seat ("gone" from "mission-b/gone"), and the id itself for a
    // mission.
    EXPECT_EQ(party("chat", "20260301-100100"), "person:zed | Deleted agent | no longer in your team");
    EXPECT_EQ(party("chat", "20260301-100200"), "mission-b/gone | gone | no longer on a mission");
    EXPECT_EQ(party("chat", "20260301-100300"), "mission-old | mission-old | no longer on a mission");
    EXPECT_EQ(party("chat", "20260301-100400"), "mission-b/scout | scout | on Beta · reads the web");
    // The run has the kind "dm" but names no party, so there is nobody to fall back to.
    EXPECT_EQ(party("chat", "20260301-100500"), "none");
    EXPECT_EQ(Contacts::dmWith(Conversation{}, store), std::nullopt);
    EXPECT_EQ(Contacts::dmWith(conversation("chat", "20260301-100100"), store)->avatar,
              TeamAvatar::symbol("person.fill", Palette::secondary()));
}

TEST(Contacts, SeatNamesAndChannelWords)
{
    ChatData data;
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // The result is dropped because the call is here for its effect: seatName() is given no store,
    // yet it has to turn the lead id "ann" into "Ann".
    data.store();
    const auto seat = [](const char* json) { return Contacts::seatName(Mission::decode(QByteArray(json))); };
    EXPECT_EQ(Contacts::seatName(std::nullopt), "Agent");
    EXPECT_EQ(seat(R"({"title":"t","brief":"","lead":"ann","satellites":[{"name":"a"}]})"), "Ann");
    // On a mission with satellites an unknown lead gives "Lead", and the role "Boss" is passed
    // over. The next case shows that the role counts once the satellites are empty.
    EXPECT_EQ(seat(R"({"title":"t","brief":"","lead":"zed","satellites":[{"name":"a"}],"role":"Boss"})"), "Lead");
    EXPECT_EQ(seat(R"({"title":"t","brief":"","satellites":[],"role":"Boss"})"), "Boss");
    // An empty role is treated like a missing one, so the kind decides. "task" has no seat name of
    // its own and ends at "Agent", as does a mission without a kind.
    EXPECT_EQ(seat(R"({"title":"t","brief":"","role":"","kind":"watch"})"), "Watcher");
    EXPECT_EQ(seat(R"({"title":"t","brief":"","kind":"heartbeat"})"), "Heartbeat");
    EXPECT_EQ(seat(R"({"title":"t","brief":"","kind":"task"})"), "Agent");
    EXPECT_EQ(seat(R"({"title":"t","brief":""})"), "Agent");
    EXPECT_EQ(Contacts::via("Telegram"), "in Telegram");
    EXPECT_EQ(Contacts::via("Phone"), "on a call");
    EXPECT_EQ(Contacts::via("Talk"), "by voice");
    EXPECT_EQ(Contacts::via("Mac"), "on this computer");
    // The match is case-sensitive, so "telegram" in lower case ends at the same words as "Mac".
    EXPECT_EQ(Contacts::via("telegram"), "on this computer");
}
