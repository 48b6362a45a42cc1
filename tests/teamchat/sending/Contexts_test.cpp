// The context texts of agent runs, compared byte for byte, and the plain preview.
#include "platform/Defaults.h"
#include "teamchat/ChatData.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/sending/Contexts.h"

#include <gtest/gtest.h>

namespace {

// Builds people, missions and runs in a ChatData, takes the store from it and compares the texts
// made by Contexts with strings written out here, so a changed space or line break fails.
// dmContext puts a frame for a direct or group chat before the text about a person, a team member
// or a mission; the mission and member texts are also checked alone. groupNews is given a chat put
// together by hand from runs read back from their folders. Tests that expect start times set the
// clock style first.
const QString directToAnn = "This is a direct message between the user and you, Ann. "
                            "Answer as Ann, in the first person, briefly, like a chat.\n\n";

// Fills in only the id and the name. Details such as Ann's role must therefore come from the
// store, and a contact can be made for someone who isn't in it.
TeamContact contactOf(const QString& id, const QString& name)
{
    return TeamContact{id, name, {}, {}, {}};
}

// A 24-hour clock, so the start times read the same on every machine.
void clock24()
{
    Defaults::shared().setText("clock.style", "24");
}

}  // namespace

TEST(Contexts, AssistantAndPeople)
{
    ChatData data;
    data.agent("chat");
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"role", "Researcher"}}));
    // Bo has no role but has the three other details, while Ann has only a role, so between them
    // each optional part is seen both present and absent.
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"about", "Likes maps."}, {"instructions", "Be brief."},
                                                            {"sources", QJsonObject{{"reddit", QJsonArray{"maps"}}}}}));
    AgentStore& store = data.store();
    const TeamContact mirel = contactOf("mirel", "Mirel");
    const TeamContact ann = contactOf("person:ann", "Ann");
    const TeamContact bo = contactOf("person:bo", "Bo");
    // The assistant gets no added text in a direct message, not even the frame that people get.
    EXPECT_EQ(Contexts::dmContext(mirel, store), "");
    EXPECT_EQ(Contexts::dmContext(mirel, store, {mirel}), "");  // nobody else: a direct message
    // The member being addressed stands as "you" and is left out of the list of the others.
    const QString frame = "This is a group chat between the user, you (Mirel) and Ann, Bo. "
                          "Each member answers the user on its own, so speak only for yourself, as Mirel, briefly, like a chat. "
                          "When you're told what the others said, you can build on it; don't repeat it.\n\n";
    EXPECT_EQ(Contexts::dmContext(mirel, store, {mirel, ann, bo}), frame);
    // The role stands between the name and the fixed words; for Bo, who has none, its comma goes
    // with it.
    EXPECT_EQ(Contexts::dmContext(ann, store),
              directToAnn + "You are Ann, Researcher, one of the user's agents in Quindle, not on a mission yet.");
    // Two members already make a group. The details come in a fixed order, whatever their order in
    // the person's file: about, sources, then instructions. The source "maps" under reddit is
    // written as r/maps.
    EXPECT_EQ(Contexts::dmContext(bo, store, {mirel, bo}),
              "This is a group chat between the user, you (Bo) and Mirel. "
              "Each member answers the user on its own, so speak only for yourself, as Bo, briefly, like a chat. "
              "When you're told what the others said, you can build on it; don't repeat it.\n\n"
              "You are Bo, one of the user's agents in Quindle, not on a mission yet.\n\nAbout you: Likes maps."
              "\n\nWhat you read: r/maps\n\nHow you work: Be brief.");
    // A person who is gone leaves only the frame.
    EXPECT_EQ(Contexts::dmContext(contactOf("person:zed", "Zed"), store), "");
    // The same holds for a seat whose mission is not in the store: the result is empty, without
    // even the opening for a direct message.
    EXPECT_EQ(Contexts::dmContext(contactOf("mission-gone/x", "x"), store), "");
}

TEST(Contexts, MissionTextWithRecordRatingsTeamAndLatestReports)
{
    clock24();
    ChatData data;
    data.mission("mission-m", QJsonObject{{"title", "News"},
                                          {"satellites", QJsonArray{ChatData::satellite("scout", {{"sources", QJsonObject{{"reddit", QJsonArray{"qt"}}}}})}}});
    data.run("mission-m", "20260301-080000", "Pull").report("pull").result("## Head\n\nTL;DR: quiet day\n").rating("useful");
    // This run failed and has no report, so it appears in the run list with its status but not
    // among the reports in full.
    data.run("mission-m", "20260302-080000", "Pull").kind("pull").status("error");
    data.run("mission-m", "20260303-080000", "Check").report("check").result("All **good**").rating("not");
    // The newest run belongs to scout. It must stay out of the mission's own record, list and
    // reports, and appear only as scout's latest pull.
    data.run("mission-m", "20260303-090000", "Pull").report("pull").satellite("scout").result("Scout's find");
    AgentStore& store = data.store();
    const Agent mission = *store.views().agentNamed("mission-m");
    // Of the four runs only the lead's three count: two reported and one failed. In the list a
    // report shrinks to one plain line, so "All **good**" loses its stars and the first run gives
    // its TL;DR. The reports in full keep their markup, and each ends with one line break whether
    // or not the text given above had one.
    const QString want =
        "You're chatting with the user about the mission \"News\" in Team chat."
        " Its whole record: 3 runs since Mar 1, 2026, 08:00, 2 reported, 1 failed."
        " The user rated 1 useful (👍) and 1 not useful (👎). A rating is saved with its report and counted in the app's stats;"
        " nothing else reads it yet."
        " The team: you, the lead, who reports to the user, and scout (reads r/qt)."
        "\n\nEvery run, newest first:\n"
        "- Mar 3, 2026, 08:00 👎: All good\n"
        "- Mar 2, 2026, 08:00: error\n"
        "- Mar 1, 2026, 08:00 👍: quiet day"
        "\n\nThe latest reports in full, newest first:\n\n"
        "Check of 20260303-080000:\n\nAll **good**\n"
        "\n\n---\n\n"
        "Pull of 20260301-080000:\n\n## Head\n\nTL;DR: quiet day\n";
    EXPECT_EQ(Contexts::missionContext(mission, store), want);

    // The seat text leads a direct message to a member, then the mission text.
    const QString scout =
        "The user is talking to scout, the agent on this team that reads r/qt. Answer as scout, in the first person, from its"
        " latest pull and its sources; look again with your tools if the user asks for something new.\n\n"
        "scout's latest pull (20260303-090000):\n\nScout's find\n";
    EXPECT_EQ(Contexts::memberContext("scout", mission, store), scout);
    // Three parts in order: the opening for a direct message, the seat text and, after a divider,
    // the whole mission text.
    EXPECT_EQ(Contexts::dmContext(contactOf("mission-m/scout", "scout"), store),
              "This is a direct message between the user and scout, outside the mission's own chat. Answer as scout, in the"
              " first person, briefly, like a chat.\n\n" + scout + "\n\n---\n\n" + want);
    // The contact is the mission itself, so its lead is speaking. A single sentence takes the
    // place of the seat text, and the mission text follows without a divider.
    EXPECT_EQ(Contexts::dmContext(contactOf("mission-m", "Lead of News"), store, {contactOf("mirel", "Mirel"), contactOf("mission-m", "Lead of News")}),
              "This is a group chat between the user, you (Lead of News) and Mirel. "
              "Each member answers the user on its own, so speak only for yourself, as Lead of News, briefly, like a chat. "
              "When you're told what the others said, you can build on it; don't repeat it.\n\n"
              "You are the Lead of News.\n\n" + want);
    // pen is not among the mission's satellites and has no runs. The text is still made, with
    // general words for the sources and a line saying there is no pull.
    EXPECT_EQ(Contexts::memberContext("pen", mission, store),
              "The user is talking to pen, the agent on this team that reads its own sources. Answer as pen, in the first"
              " person, from its latest pull and its sources; look again with your tools if the user asks for something new."
              "\n\npen has no pull yet.");
}

TEST(Contexts, RunListCutsAtFortyAndRecordNeedsAStartTime)
{
    clock24();
    ChatData data;
    data.mission("mission-a", QJsonObject{{"title", "A"}});
    data.mission("mission-b", QJsonObject{{"title", "B"}});
    data.mission("mission-c", QJsonObject{{"title", "C"}, {"kind", "watch"}});
    data.mission("mission-d", QJsonObject{{"title", "D"}});
    // The ids run from minute 00 to minute 40, one run more than the list shows.
    for (int i = 0; i < 41; ++i) data.run("mission-a", QString::asprintf("20260301-08%02d00", i), "Pull").report("pull");
    // Exactly 40 runs, the edge where nothing is cut and the heading must not speak of the latest
    // 40.
    for (int i = 0; i < 40; ++i) data.run("mission-b", QString::asprintf("20260301-08%02d00", i), "Pull").report("pull");
    // No date can be read from this id, so the run has no start time.
    data.run("mission-c", "undated-run", "Pull").report("pull");
    data.run("mission-d", "20260301-080000", "Pull").report("pull");
    data.run("mission-d", "20260301-090000", "Pull").report("pull");
    AgentStore& store = data.store();
    // Looks the mission up on each call, so missions added further down can be asked for too. The
    // agent must exist, as the result is used unchecked.
    const auto text = [&](const char* name) { return Contexts::missionContext(*store.views().agentNamed(name), store); };
    const QString a = text("mission-a");
    EXPECT_TRUE(a.contains("\n\nEvery run, newest first (the latest 40):\n"));
    // The record counts all 41 runs; only the list below it is cut.
    EXPECT_TRUE(a.contains(" Its whole record: 41 runs since Mar 1, 2026, 08:00, 41 reported, 0 failed."));
    // Each entry starts with a line break, a dash and a space. The "---" dividers don't match,
    // because no space follows their first dash.
    EXPECT_EQ(a.count("\n- "), 40);
    const QString b = text("mission-b");
    EXPECT_TRUE(b.contains("\n\nEvery run, newest first:\n"));
    EXPECT_EQ(b.count("\n- "), 40);
    const QString c = text("mission-c");
    // A run without a start time is left out of the record, which then reads as if nothing had
    // run. The list still shows it, with its id where the date would be.
    EXPECT_TRUE(c.contains("in Team chat. It hasn't run yet. The user rated 0 useful (👍) and 0 not useful (👎)."));
    EXPECT_TRUE(c.contains("\n- undated-run: Report undated-run"));
    const QString d = text("mission-d");
    // "since" takes the oldest start, 08:00, although the newest run is first everywhere else.
    EXPECT_TRUE(d.contains(" Its whole record: 2 runs since Mar 1, 2026, 08:00, 2 reported, 0 failed."));
    // The run of minute 40 comes before that of minute 39. Three line breaks stand before the
    // divider: one ends the report and two belong to the divider.
    EXPECT_TRUE(text("mission-a").contains("Pull of 20260301-084000:\n\nReport 20260301-084000\n\n\n---\n\nPull of 20260301-083900:"));
    // One report: no plural.
    data.mission("mission-e", QJsonObject{{"title", "E"}});
    data.run("mission-e", "20260301-080000", "Pull").report("pull");
    // The result is not used. The call lets the store, which the lambda holds by reference, take
    // in the mission and run just added.
    data.store();
    EXPECT_TRUE(text("mission-e").contains(" Its whole record: 1 run since "));
    data.mission("mission-f", QJsonObject{{"title", "F"}});
    data.store();
    // With no runs at all the heading for the reports stays, and a placeholder stands under it.
    EXPECT_TRUE(text("mission-f").contains("\n\nThe latest reports in full, newest first:\n\n(none yet)"));
}

TEST(Contexts, GroupNewsTellsWhatOthersSaidSinceTheMembersLastAnswer)
{
    ChatData data;
    // Runs with the same round answer the same message. In these names the digit is the round, and
    // Ann has no run in the second.
    const auto user1a = data.chatRun("chat", "20260301-080000", "Plans?").file("round", "r1").result("Mirel one");
    const auto user1b = data.chatRun("person-ann", "20260301-080001", "Plans?").file("round", "r1").result("Ann one");
    // A reply that was cut off but has words is told, marked as cut off and ended with three dots.
    const auto user1c = data.chatRun("person-bo", "20260301-080002", "Plans?").file("round", "r1").file("cut", "I was say");
    const auto user2a = data.chatRun("chat", "20260301-090000", "Now?").file("round", "r2").result("Mirel two");
    // A pass is not told to the others, even though this run also has a result.
    const auto user2c = data.chatRun("person-bo", "20260301-090002", "Now?").file("round", "r2").file("pass", "").result("x");
    const auto user2d = data.chatRun("person-bo", "20260301-090003", "Now?", "working").file("round", "r2");
    const auto user3a = data.chatRun("chat", "20260301-100000", "Last?").file("round", "r3").result("Mirel three");
    // Cut off before the first word, so there is nothing to tell.
    const auto user3b = data.chatRun("person-ann", "20260301-100001", "Last?").file("round", "r3").file("cut", "");
    // Members and conversations are matched by position, so index 3 is Cy in both. Each
    // conversation holds one member's runs, and groupNews has to put them together again by round:
    // the three answers to "Plans?" stand under one question.
    DirectChat chat{"group-0000000a",
                    {contactOf("mirel", "Mirel"), contactOf("person:ann", "Ann"), contactOf("person:bo", "Bo"), contactOf("person:cy", "Cy")},
                    {Conversation{"c1", {*user1a.read(), *user2a.read(), *user3a.read()}},
                     Conversation{"c2", {*user1b.read(), *user3b.read()}},
                     Conversation{"c3", {*user1c.read(), *user2c.read(), *user2d.read()}},
                     Conversation{"pending-group-0000000a-person:cy", {}}}};

    // Cy never answered: every round, the user's question except the one being answered.
    EXPECT_EQ(Contexts::groupNews(chat, 3, "r3"),
              "The group chat so far:\n\nThe user: Plans?\n\nMirel: Mirel one\n\n\nAnn: Ann one\n\n\n"
              "Bo (cut off): I was say...\n\nThe user: Now?\n\nMirel: Mirel two\n\n\nMirel: Mirel three\n");
    // Ann's last answer was in round 3: only what came after it there.
    EXPECT_EQ(Contexts::groupNews(chat, 1, "r4"), std::nullopt);
    // Bo last answered in round 2 (its working run counts as its last run).
    EXPECT_EQ(Contexts::groupNews(chat, 2, "r4"), "In this group chat, since your last answer:\n\nThe user: Last?\n\nMirel: Mirel three\n");
    // Mirel answered first in round 3: Ann's cut-off with no words is not told.
    EXPECT_EQ(Contexts::groupNews(chat, 0, "r3"), std::nullopt);
    // There are four members, so 9 is outside the list and gives no news instead of reading past
    // the end.
    EXPECT_EQ(Contexts::groupNews(chat, 9, "r3"), std::nullopt);
}

TEST(Contexts, PlainPreview)
{
    // The first line with text wins, with headings and rules skipped: "---\n### Deep\n..." gives
    // its third line. A heading is used only when nothing else is there. Marks for lists, emphasis
    // and code go, a link leaves its label, and "TL;DR" is removed only with its colon.
    const struct {
        const char* markdown;
        const char* plain;
    } table[] = {
        {"## Plan\n**TL;DR:** ship it", "ship it"},
        {"# Title\nSee [the docs](x) now", "See the docs now"},
        {"- item", "item"},
        {"* star item", "star item"},
        {"\n\n   \t\n", ""},
        {"", ""},
        {"# Only a heading", "Only a heading"},
        {"---\n### Deep\n`code` and __under__ and **bold**", "code and under and bold"},
        {"\t  first line  \nsecond", "first line"},
        {"TL;DR without colon", "TL;DR without colon"},
    };
    for (const auto& row : table) EXPECT_EQ(ChatFiles::plain(row.markdown), row.plain) << row.markdown;
}
