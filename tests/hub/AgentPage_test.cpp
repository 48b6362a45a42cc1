// The agent page's core: Brain, Job, Usage, Memory, Instructions and Latest
// work rows from real agent and run folders; Message and Edit.
#include "hub/AgentPage.h"
#include "hub/HubState.h"
#include "hub/ToolboxModel.h"
#include "app/Clock.h"
#include "app/Fuel.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatState.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each contact gets the same name, detail and avatar, so what a test expects rests on the id and
// on the folders behind the store. An id is a mission alone ("mission-news"), a mission and a
// member ("mission-news/scout"), a person ("person:ann") or the assistant ("mirel").
TeamContact contactFor(const QString& id) { return TeamContact{id, "Someone", "the detail", TeamAvatar::mirel(), std::nullopt}; }

// Flattens each row to "label: value", so that one list comparison checks labels, values and their
// order together.
QStringList show(const AgentPage::Rows& rows)
{
    QStringList out;
    for (const auto& [label, value] : rows) out << label + ": " + value;
    return out;
}

// A mission with its own model and source, and two members that differ on purpose: scout sets its
// own model, effort and sources, while second sets nothing.
QJsonObject team()
{
    return QJsonObject{{"title", "News"},
                       {"brief", "Follow the news"},
                       {"model", "claude-mission"},
                       {"sources", QJsonObject{{"reddit", QJsonArray{"news"}}}},
                       {"satellites", QJsonArray{ChatData::satellite("scout", {{"model", "claude-scout"},
                                                                                {"effort", "high"},
                                                                                {"sources", QJsonObject{{"hn", "ai"}}}}),
                                                 ChatData::satellite("second")}}};
}

}  // namespace

// Walks three ids through the same mission: the lead, a member on the team and a member the team
// no longer has. The expected rows show which settings come from the member and which from the
// mission.
TEST(AgentPage, BrainAndJobOfALeadAMemberAndAMemberGone)
{
    ChatData data;
    data.mission("mission-news", team());
    AgentStore& store = data.store();
    // The time is passed in by the test, so the rows do not depend on when it runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));

    const AgentPage lead(contactFor("mission-news"), store);
    // The mission sets a model but no effort, so the model reads "Mission" for "claude-mission"
    // and the effort reads "Default".
    EXPECT_EQ(show(lead.brain()), (QStringList{"Model: Mission", "Effort: Default",
                                               "Runs on: Claude Code on this computer, your Claude plan"}));
    EXPECT_EQ(show(lead.job(now)), (QStringList{"Role: lead: plans, reads the team's pulls, reports to you",
                                                "Reads: r/news", "Mission goal: Follow the news", "Mission: News"}));

    // Scout's own values win over the mission's: model, effort and sources all differ from the
    // lead's rows above.
    const AgentPage scout(contactFor("mission-news/scout"), store);
    EXPECT_EQ(show(scout.brain()).mid(0, 2), (QStringList{"Model: Scout", "Effort: High"}));
    EXPECT_EQ(show(scout.job(now)).mid(0, 2),
              (QStringList{"Role: worker: pulls its sources; the lead reports", "Reads: HN “ai”"}));
    EXPECT_EQ(scout.subtitle(), "on News's team");

    // A member no longer on the team: the mission's own settings, still a worker.
    const AgentPage gone(contactFor("mission-news/left"), store);
    // No satellite is called "left", so sat() is empty and the rows below take the mission's model
    // and sources.
    EXPECT_FALSE(gone.sat());
    EXPECT_EQ(show(gone.brain()).first(), "Model: Mission");
    EXPECT_EQ(show(gone.job(now)).mid(0, 2), (QStringList{"Role: worker: pulls its sources; the lead reports", "Reads: r/news"}));
    QTemporaryDir dir;
    // The settings file lives in a temporary folder, so this HubState starts from defaults and
    // leaves no settings behind.
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    // With no member to edit, edit() opens the whole mission in the form: it sets the selection
    // and fills the draft from the mission.
    EXPECT_EQ(gone.edit(state), AgentPage::Edit::form);
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));
    EXPECT_EQ(state.draft().title, "News");
    QStringList seats;
    for (const auto& s : state.draft().satellites) seats << s.name;
    EXPECT_EQ(seats.size(), 3);  // the lead, then the two members
    EXPECT_TRUE(seats.contains("scout") && seats.contains("second"));

    // The member still on the team opens its own editor at its index.
    EXPECT_EQ(AgentPage(contactFor("mission-news/second"), store).edit(state), AgentPage::Edit::sheet);
    // Asserted, not expected: the lines below dereference the optional.
    ASSERT_TRUE(state.agentEdit());
    // The index counts the mission's members from 0 and leaves out the lead: scout is 0 and second
    // is 1. In the draft above, the lead takes a seat of its own.
    EXPECT_EQ(state.agentEdit()->index, 1);
    EXPECT_EQ(state.agentEdit()->mission, "mission-news");
    EXPECT_EQ(state.agentEdit()->initial->name, "second");
}

// A mission with no members is called a routine. The table covers the turns row; the rest covers
// the sources and schedule rows.
TEST(AgentPage, ASoloMissionTurnsAndSources)
{
    ChatData data;
    data.mission("mission-solo", QJsonObject{{"title", "Solo"}, {"schedule", QJsonObject{{"everyHours", 6}}}});
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // The turns row needs a JSON object whose maxTurns is a whole number. Text, a fraction, an
    // array or a file that is not JSON leaves the row out and the page still works.
    const struct {
        QByteArray agentJson;
        bool row;
    } table[] = {
        {R"({"maxTurns": 12})", true},
        {R"({"maxTurns": "12"})", false},
        {R"({"maxTurns": 12.5})", false},
        {R"([12])", false},
        {"not json", false},
    };
    for (const auto& row : table) {
        // Each round overwrites the same agent.json, then asks for the store again and builds a
        // new page, so no round sees the one before.
        data.agentFile("mission-solo", "agent.json", row.agentJson);
        const AgentPage page(contactFor("mission-solo"), data.store());
        EXPECT_EQ(show(page.brain()).contains("Turns per run: up to 12"), row.row) << row.agentJson.constData();
    }
    // The last round left "not json" in agent.json; the job rows must come out in spite of it.
    const AgentPage page(contactFor("mission-solo"), data.store());
    const QStringList job = show(page.job(now));
    EXPECT_EQ(job.at(0), "Role: Routine");
    EXPECT_EQ(job.at(1), "Reads: the web, for the mission's goal");
    // The count fixes the positions used below: with no goal row, the schedule is at 2.
    ASSERT_EQ(job.size(), 4);  // no goal: Role, Reads, Schedule, Mission
    // Without a next run time the schedule row ends at the schedule itself. With one, 3 * 3600
    // seconds ahead of now, it adds "next in 3 hours".
    EXPECT_FALSE(job.at(2).contains(" · next "));
    EXPECT_TRUE(show(page.job(now, now.addSecs(3 * 3600))).at(2).endsWith(" · next in 3 hours"));
}

// The contact is "mirel" while its agent folder is "chat". It belongs to no mission, so the cards
// built from one stay empty and the captions say "the mission" where a title would stand.
TEST(AgentPage, TheAssistantHasOnlyMessageAndEmptyCards)
{
    ChatData data;
    data.agent("chat");
    const AgentPage page(contactFor("mirel"), data.store());
    ASSERT_EQ(page.buttons().size(), 1);
    EXPECT_EQ(page.buttons().first().label, "Message");
    EXPECT_TRUE(page.brain().isEmpty());
    EXPECT_TRUE(page.job(QDateTime::currentDateTime()).isEmpty());
    EXPECT_EQ(page.memoryText(), "Nothing remembered yet. After each run the mission keeps up to 10 short lines here.");
    EXPECT_EQ(page.memoryCaption(), "Kept by the mission between runs; every agent on it reads it. memory.md");
    // No instructions at all read "None"; an emptied persona.md on a mission gives an empty text
    // instead, as MemoryInstructionsAndLatestWork checks.
    EXPECT_EQ(page.instructionsText(), "None");
    EXPECT_TRUE(page.work().isEmpty());
}

// Checks the usage sums in both units, and that a member's runs are kept apart from the lead's.
TEST(AgentPage, UsageInTokensAndDollarsAndRatingsOnTheLeadOnly)
{
    ChatData data;
    data.mission("mission-news", team());
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    {
        // With no runs there is no average to divide out and no last run to name, so the fuel row
        // is shorter and three rows remain.
        const AgentPage empty(contactFor("mission-news"), data.store());
        EXPECT_EQ(show(empty.usage(now)), (QStringList{"Runs: 0 · 0 done · 0 failed", "Fuel: 0 tokens", "Your ratings: 0 useful · 0 not useful"}));
    }
    // The lead's three runs carry the sums: 1200 + 800 = 2000 tokens and $0.30 + $0.12 = $0.42.
    // The run that died has no meta, yet it counts as a run.
    data.run("mission-news", "20260310-110000").status("done").kind("pull").meta({{"total_cost_usd", 0.3}, {"usage", QJsonObject{{"output_tokens", 1200}}}});
    data.run("mission-news", "20260309-110000").status("done").kind("pull").rating("useful").meta({{"total_cost_usd", 0.12}, {"usage", QJsonObject{{"output_tokens", 800}}}});
    data.run("mission-news", "20260308-110000").status("died").kind("pull");
    // This run belongs to scout, so it must not enter the lead's count, fuel or last run.
    data.run("mission-news", "20260310-100000").status("done").kind("pull").satellite("scout").meta({{"total_cost_usd", 0.42}});
    AgentStore& store = data.store();

    const AgentPage lead(contactFor("mission-news"), store);
    ASSERT_EQ(lead.runs().size(), 3);
    const QStringList rows = show(lead.usage(now));
    EXPECT_EQ(rows.at(0), "Runs: 3 · 2 done · 1 failed");
    // The average is over all three runs, the dead one included, and is cut down: 2000 / 3 =
    // 666.67 gives 666.
    EXPECT_EQ(rows.at(1), "Fuel: " + Fuel::count(2000) + " tokens · about " + Fuel::count(666) + " a run");
    EXPECT_EQ(rows.at(2), "Last run: 1 hour ago");
    EXPECT_EQ(rows.at(3), "Your ratings: 1 useful · 0 not useful");

    const AgentPage scout(contactFor("mission-news/scout"), store);
    // The unit is read at each usage() call, not when the page is built: the lead's page was made
    // before this line and still answers in dollars below.
    Defaults::shared().setText("fuel.unit", "api");
    // A member's page ends at the last run. The whole list is compared, so a ratings row here
    // would fail the test.
    EXPECT_EQ(show(scout.usage(now)), (QStringList{"Runs: 1 · 1 done · 0 failed", "Fuel: $0.42 at API prices · about $0.42 a run",
                                                  "Last run: 2 hours ago"}));
    // The same three runs in dollars: 0.42 / 3 = 0.14.
    EXPECT_EQ(show(lead.usage(now)).at(1), "Fuel: $0.42 at API prices · about $0.14 a run");
}

// Covers the texts read from memory.md and persona.md, and the list of latest runs with its
// symbol, summary, fuel and date.
TEST(AgentPage, MemoryInstructionsAndLatestWork)
{
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    // A memory file of blank lines counts as nothing remembered.
    data.agentFile("mission-news", "memory.md", "\n  \n\n");
    QString persona;
    for (int line = 0; line < 40; ++line) persona += QString("line %1 ").arg(line, 2, 10, QChar('0')) + QString(44, 'x') + "\n";
    data.agentFile("mission-news", "persona.md", persona.toUtf8());
    // Runs on March 1 to 25 carry "Result 0" to "Result 24", so a result's number is its day less
    // one.
    for (int i = 0; i < 25; ++i)
        data.run("mission-news", QString("202603%1-080000").arg(i + 1, 2, 10, QChar('0'))).status("done").kind("pull").result("Result " + QString::number(i));
    data.run("mission-news", "20260326-080000").status("working").kind("pull");
    data.run("mission-news", "20260327-080000").status("died").kind("pull").meta({{"total_cost_usd", 0.5}, {"usage", QJsonObject{{"output_tokens", 12400}}}});
    const AgentPage page(contactFor("mission-news"), data.store());

    EXPECT_EQ(page.memoryText(), "Nothing remembered yet. After each run the mission keeps up to 10 short lines here.");
    EXPECT_EQ(page.memoryCaption(), "Kept by News between runs; every agent on it reads it. memory.md");
    const QString shown = page.instructionsText();
    EXPECT_EQ(shown.split('\n').size(), 14);
    EXPECT_TRUE(persona.startsWith(shown));
    // One long line never reaches the line limit, so here the 900 characters do the cutting.
    EXPECT_EQ(AgentPage::cutInstructions(QString(2000, 'a')).size(), 900);
    // The same page object sees the new file, so instructionsText() must read persona.md when it
    // is called.
    data.agentFile("mission-news", "persona.md", "");
    EXPECT_EQ(page.instructionsText(), "");

    const QList<AgentPage::WorkLine> work = page.work();
    // There are 25 + 2 = 27 runs and the list stops at 20, newest first: March 27, 26, 25 and on
    // down to March 8, which is "Result 7".
    ASSERT_EQ(work.size(), 20);
    EXPECT_EQ(work.at(0).symbol, "exclamationmark.triangle.fill");
    // A run without a result text shows its status as the summary.
    EXPECT_EQ(work.at(0).summary, "died");
    EXPECT_EQ(work.at(0).fuel, "· " + Fuel::count(12400));
    // The time of day is built with Clock::time, so the test does not depend on how that writes
    // eight o'clock.
    EXPECT_EQ(work.at(0).date, "Mar 27, 2026 at " + Clock::time(QDateTime(QDate(2026, 3, 27), QTime(8, 0))));
    EXPECT_EQ(work.at(1).symbol, "ellipsis.circle");
    EXPECT_EQ(work.at(1).summary, "working");
    EXPECT_EQ(work.at(2).summary, "Result 24");
    EXPECT_EQ(work.at(2).symbol, "checkmark.circle.fill");
    EXPECT_EQ(work.last().summary, "Result 7");  // 20 of the 27 runs
}

// Runs message() twice on one chat state: first with only a group on record, then after one-to-one
// runs are added.
TEST(AgentPage, MessagePicksTheNewestOneToOneChatNeverAGroup)
{
    ChatData data;
    data.agent("chat");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // Both runs carry the same group id, so together they are one group chat with Ann in it. They
    // are also newer than the one-to-one runs added later, so picking by date alone would choose
    // the group.
    data.dmRun("chat", "20260303-090000", "mirel").file("group", "group-0000000a");
    data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", "group-0000000a");
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    TeamChatState chat(&defaults);
    const AgentPage page(contactFor("person:ann"), store);
    page.message(chat);  // a group only: a new chat with Ann picked
    EXPECT_EQ(chat.form().picks(), QStringList{"person:ann"});
    EXPECT_FALSE(chat.selected());

    data.dmRun("person-ann", "20260301-080000", "person:ann");
    data.dmRun("person-ann", "20260302-080000", "person:ann");
    data.dmRun("person-ann", "20260302-090000", "person:ann").resume("x");
    // A new page is built from a store asked for again, since the runs were added after the first
    // page was made.
    const AgentPage again(contactFor("person:ann"), data.store());
    again.message(chat);
    ASSERT_TRUE(chat.selected());
    EXPECT_EQ(chat.selected()->kind, ChatID::Kind::dm);
    // The conversation whose last turn is newest.
    const auto chats = DirectChats::directChats(data.store());
    QString newest;
    // Turn ids begin with date and time, largest unit first, so comparing them as text also orders
    // them in time.
    QString newestTurn;
    for (const auto& c : chats)
        if (c.members.size() == 1 && c.members.first().id == "person:ann" && c.turns().last().id > newestTurn) {
            newest = c.id;
            newestTurn = c.turns().last().id;
        }
    EXPECT_EQ(chat.selected()->value, newest);
    // Guards the comparison above, which two empty strings would also pass.
    EXPECT_NE(newest, "");
}

// A working run swaps "Run now" for "Stop". The run is the mission's, so a member's page changes
// too, even for "x", who is not on the team.
TEST(AgentPage, ButtonsFollowTheMissionsWork)
{
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    QStringList labels;
    for (const auto& b : AgentPage(contactFor("mission-news"), data.store()).buttons()) labels << b.label;
    EXPECT_EQ(labels, (QStringList{"Message", "Run now", "Edit", "Files"}));
    data.run("mission-news", "20260310-080000").status("working").kind("pull");
    labels.clear();
    for (const auto& b : AgentPage(contactFor("mission-news/x"), data.store()).buttons()) labels << b.label;
    EXPECT_EQ(labels, (QStringList{"Message", "Stop", "Edit", "Files"}));
    // Both commands name the mission; the "/x" of a member's id is dropped.
    EXPECT_EQ(AgentPage(contactFor("mission-news"), data.store()).runNowArgs(), (QStringList{"pull", "mission-news"}));
    EXPECT_EQ(AgentPage(contactFor("mission-news/x"), data.store()).stopArgs(), (QStringList{"stop", "mission-news"}));
}

TEST(AgentPage, TheToolsCardSaysWhyItHasNoTools)
{
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    const AgentPage page(contactFor("mission-news"), data.store());
    qputenv("VESK_ROOT", "");
    ToolboxModel toolbox;
    // Before any load the card gives the plain note. The failure text may appear only after a load
    // was tried.
    EXPECT_EQ(page.toolsNote(toolbox), "No tools: it answers from what it's given.");
    toolbox.load();  // no engine: the load ends, and says so
    // No event loop runs between load() and this check, so a load that fails must end within the
    // call.
    EXPECT_FALSE(toolbox.loading());
    EXPECT_EQ(page.toolsNote(toolbox), "Couldn't load the tools.");
    EXPECT_EQ(page.toolsFooter(toolbox), "");
}
