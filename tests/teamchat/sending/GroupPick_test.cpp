// Who answers a message in a group chat: name forms, topic words and the six
// steps of the choice, over people written to the test's data folder.
#include "platform/Defaults.h"
#include "teamchat/ChatData.h"
#include "teamchat/sending/GroupPick.h"

#include <gtest/gtest.h>

namespace {

TeamContact contact(const QString& id, const QString& name, const QString& detail = {},
                    const std::optional<QString>& shortName = std::nullopt)
{
    TeamContact c;
    c.id = id;
    c.name = name;
    c.detail = detail;
    c.shortName = shortName;
    return c;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QString answer(const QList<TeamContact>& picked)
{
    QStringList names;
    for (const TeamContact& c : picked) names << c.name;
    return names.join(", ");
}

Run run(const QString& id, const QString& status)
{
    Run r;
    r.id = id;
    r.setDir("/runs/" + id);
    r.status = status;
    return r;
}

// Anna reads a subreddit, Bob follows Hacker News, Mirel is the host.
struct Group {
    Group()
    {
        data.person("anna", DataFolder::personObject("anna", "Anna", {{"role", "Writer"},
                                                                      {"sources", QJsonObject{{"reddit", QJsonArray{"r/books"}}}}}));
        data.person("bob", DataFolder::personObject("bob", "Bob", {{"about", "Follows Hacker News"}}));
        store = &data.store();
        chat = DirectChat{"group-0000000a", {anna, bob, mirel}, {Conversation{"a", {}}, Conversation{"b", {}}, Conversation{"m", {}}}};
    }
    ChatData data;
    AgentStore* store = nullptr;
    TeamContact anna = contact("person:anna", "Anna", "Writer");
    TeamContact bob = contact("person:bob", "Bob");
    TeamContact mirel = contact("mirel", "Mirel", "Assistant");
    DirectChat chat;
};

}  // namespace

TEST(GroupPick, NameFormsKeepTwoCharactersOrMore)
{
    Defaults::shared().setText("mirel.name", "Juno");
    const struct {
        TeamContact contact;
        QStringList forms;
    } cases[] = {
        {contact("person:a", "Anna Lee", {}, "Lead"), {"anna lee", "lead", "anna"}},
        {contact("person:b", "Bo Jo"), {"bo jo"}},  // a first word under 3 characters is no form
        {contact("person:c", "Al"), {"al"}},
        {contact("person:d", "X"), {}},
        {contact("person:e", "Émile"), {"émile"}},
        {contact("mirel", "Mirel"), {"mirel", "juno"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted(GroupPick::names(c.contact)), sorted(c.forms)) << c.contact.name.toStdString();
}

TEST(GroupPick, KeywordsComeFromTheProfileAndFixedWords)
{
    Group g;
    EXPECT_EQ(sorted(GroupPick::keywords(g.anna, *g.store)), sorted({"reddit", "subreddit", "writer", "books"}));
    EXPECT_EQ(sorted(GroupPick::keywords(g.bob, *g.store)), sorted({"hacker news", "hn ", "follows", "hacker", "news"}));
    EXPECT_EQ(sorted(GroupPick::keywords(g.mirel, *g.store)),
              sorted({"remind", "plan", "schedule", "mission", "weather", "assistant"}));
    // Stop words and words under four letters are no topic.
    EXPECT_EQ(GroupPick::keywords(contact("person:x", "X", "Reads the agents team reports, one by one"), *g.store),
              QStringList{});
}

TEST(GroupPick, TheFirstStepThatAnswersDecides)
{
    Group g;
    const struct {
        QString message;
        QString answer;
    } cases[] = {
        {"@Anna what do you think, and Bob too?", "Anna, Bob"},
        {"bob, then anna", "Bob, Anna"},
        {"Hey Anna", "Anna"},                   // a mention beats a greeting
        {"hey team", "Mirel"},                  // a short greeting goes to the host
        {"hi everyone, what should we read this weekend?", "Anna, Bob, Mirel"},
        {"full steam ahead", "Anna, Bob, Mirel"},  // "team" inside a word still counts
        {"@bobby hello there", "Mirel"},        // no mention of Bob
        {"anything new on reddit?", "Anna"},
        {"what's the news today", "Bob"},
        {"any news to plan?", "Bob"},           // a tie goes to the earlier member
        {"remind me about the weather", "Mirel"},
        {"ok", "Mirel"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(GroupPick::pick(c.message, g.chat, *g.store)), c.answer) << c.message.toStdString();
}

TEST(GroupPick, WithoutACueTheLastFinishedSpeakerElseTheHostAnswers)
{
    Group g;
    DirectChat pair{"group-0000000b", {g.anna, g.bob}, {Conversation{"a", {}}, Conversation{"b", {}}}};
    EXPECT_EQ(answer(GroupPick::pick("ok", pair, *g.store)), "Anna");  // no assistant: the first member hosts

    pair.convs[0].turns = {run("20260301-090000", "done"), run("20260301-090200", "working")};
    pair.convs[1].turns = {run("20260301-090100", "done")};
    EXPECT_EQ(answer(GroupPick::pick("ok", pair, *g.store)), "Bob");
    pair.convs[1].turns = {run("20260301-085900", "died")};
    EXPECT_EQ(answer(GroupPick::pick("ok", pair, *g.store)), "Anna");

    EXPECT_TRUE(GroupPick::pick("ok", DirectChat{"group-0000000c", {}, {}}, *g.store).isEmpty());
}
