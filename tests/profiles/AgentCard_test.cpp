// One contact's card over a fixture data folder: the role line, the fact lists
// for a seat, a lead, the assistant and a person, the missions box, the tiles,
// where Message leads and what Clear status clears.
#include "agents/ModelChoices.h"
#include "app/RelativeDate.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "profiles/AgentCard.h"
#include "profiles/AgentMemory.h"
#include "profiles/view/RecordingNavigation.h"
#include "support/FakeClock.h"
#include "support/FakeWorkspace.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/TeamChatState.h"
#include "voice/Kokoro.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Pane = TeamChatState::Pane;

// Swaps the home directory for "~", keeping the slash after it: with a home of /home/u,
// /home/u/data becomes ~/data. A path outside home records a failure but still returns, since a
// gtest ASSERT cannot be used in a function that returns a value.
QString tilde(const QString& path)
{
    EXPECT_TRUE(path.startsWith(QDir::homePath() + "/"));
    return "~" + path.mid(QDir::homePath().size());
}

// Flattens rows to "label: value" strings in card order, so one comparison covers labels, values,
// order and the absence of extra rows.
QStringList shown(const QList<AgentCard::Row>& rows)
{
    QStringList out;
    for (const AgentCard::Row& r : rows) out << r.label + ": " + r.value;
    return out;
}

// Keeps the tiles in display order; the tile test runs tiles by index, so these lists also show
// which index belongs to which title.
QStringList titles(const QList<ProfileTile>& tiles)
{
    QStringList out;
    for (const ProfileTile& t : tiles) out << t.title;
    return out;
}

// Lays out one data folder that all the card tests share, with a frozen clock and a recording
// navigation in place of the real one. Tests build cards through card() and may write more data
// between cards. The counts and dates expected below depend on the exact runs written here.
class AgentCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<RecordingNavigation>(false);
        // The raw pointer is taken before the move, because the unique_ptr is empty once ownership
        // has passed to Navigation.
        nav = owned.get();
        Navigation::install(std::move(owned));
        data.agent("chat", "Chief of staff.").agentFile("chat", "memory.md", "- a\n- b c\nd\n");
        // Leads that name nobody on the roster: cards of missions without a person.
        QJsonObject news{{"title", "News"},
                         {"lead", "nobody"},
                         {"brief", "Watch the news"},
                         {"model", "m1"},
                         {"schedule", QJsonObject{{"dailyAt", "08:00"}}},
                         {"sources", QJsonObject{{"reddit", QJsonArray{"ClaudeAI"}}}},
                         {"satellites", QJsonArray{ChatData::satellite("scout"),
                                                   ChatData::satellite("helper", {{"person", "ann"}})}}};
        data.mission("news", news);
        // A run without a satellite belongs to the lead. This single rated one is what gives the
        // lead "1 report · 1 useful"; the two runs below count for scout instead.
        data.run("news", "20260309-080000", "Pull").report("pull").rating("useful");
        data.run("news", "20260310-080000", "Pull").report("pull").satellite("scout").result("Scout found things\n");
        // The newer scout run died without a result. It still counts, so scout has 2 pulls, but
        // the latest pull shown remains the 08:00 one.
        data.run("news", "20260310-090000", "Pull").report("pull").satellite("scout").status("died");
        data.mission("watcher", {{"title", "Watcher"}, {"kind", "watch"}, {"lead", "nobody"}});
        // The "done" file in the agent's folder is what makes this lead away; clearing its status
        // has to remove that file.
        data.mission("paused", {{"title", "Paused"}, {"lead", "nobody"}}).agentFile("paused", "done", "paused\n");
        // The vacation ends ten days after the frozen clock, so Bo is away throughout. No voice is
        // set, so his card is expected to show the default one.
        data.person("bo", DataFolder::personObject("bo", "Bo",
                                                   {{"about", "Writes code"},
                                                    {"created", double(QDateTime(QDate(2026, 1, 5), QTime(9, 0)).toSecsSinceEpoch())},
                                                    {"vacation", "2026-03-20T00:00:00"},
                                                    {"sayAs", ""}}));
        data.person("ann", DataFolder::personObject("ann", "Ann", {{"voice", "am_adam"}}));
        data.person("cy", DataFolder::personObject("cy", "Cy"));
        data.agent("person-bo").agent("person-ann").agent("person-cy");
        data.dmRun("person-bo", "20260308-093000", "person:bo", "Hello Bo");
        data.dmRun("person-bo", "20260309-093000", "person:bo", "Again, Bo");
        // Two runs a second apart carry the same group id and so form one chat of two members. It
        // is older than Bo's own runs and lets tests tell a group from a one-to-one chat.
        data.dmRun("chat", "20260304-090000", "mirel").file("group", "group-000000bb");
        data.dmRun("person-bo", "20260304-090001", "person:bo").file("group", "group-000000bb");
        GroupRoster::saveRoster("group-000000bb", {"mirel", "person:bo"});
    }
    // Takes the recorder out of the global slot so that it doesn't carry over into the next test.
    void TearDown() override { Navigation::install(nullptr); }

    // Asks data for the store again on each call, so a card reflects files written since the last
    // one, and leaves it in the store member for tests that need its paths. An unknown contact
    // records a failure and gets a placeholder, which lets the test continue.
    AgentCard card(const QString& contact, const ChatID& chat)
    {
        store = &data.store();
        const std::optional<TeamContact> found = Contacts::contact(contact, *store);
        EXPECT_TRUE(found.has_value()) << contact.toStdString();
        return AgentCard(found.value_or(TeamContact{contact, contact, "a detail", {}, {}}), chat, *store, state,
                         People::shared());
    }
    // Finds the chat with this member whose last turn is newest. The size counts the members other
    // than the user: 1 is a one-to-one chat, 2 the group of mirel and Bo. Without a match it
    // records a failure and falls back to the assistant's chat.
    ChatID chatWith(const QString& member, qsizetype size = 1)
    {
        QString newest;
        std::optional<ChatID> found;
        for (const DirectChat& c : DirectChats::directChats(data.store())) {
            if (c.members.size() != size) continue;
            bool has = false;
            for (const TeamContact& m : c.members) has = has || m.id == member;
            // Turn ids are fixed-width time stamps, so comparing them as text orders them by time:
            // "20260309-093000" is greater than "20260308-093000". The empty starting value is
            // below any of them.
            if (has && c.turns().last().id > newest) {
                newest = c.turns().last().id;
                found = ChatID::dm(c.id);
            }
        }
        EXPECT_TRUE(found.has_value());
        return found.value_or(ChatID::mirel());
    }

    // Noon on March 10 decides the relative dates, the next scheduled run and whether a vacation
    // is still on. Being declared first, the clock is set before the other members are built and
    // outlives them.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
    QTemporaryDir dir;
    // Member order matters here: the settings file needs the temporary folder's path, and the
    // state below keeps to these settings instead of the shared ones. Destruction then runs in
    // reverse.
    Defaults defaults{dir.filePath("s.json")};
    TeamChatState state{&defaults};
    RecordingNavigation* nav = nullptr;
    AgentStore* store = nullptr;
};

}  // namespace

TEST_F(AgentCardTest, RoleLinesAndMissionRows)
{
    struct Case {
        QString contact;
        QString role;
        QStringList missions;
    };
    // An empty role stands for "same as the contact's detail line", which the loop fills in from
    // the card itself.
    const QList<Case> cases{
        {"news", "Lead of News · reports to you", {"News: lead · reports to you"}},
        {"watcher", "On Watcher · watch", {"Watcher: watch · runs it"}},
        {"news/scout", "on News's team", {"News: worker · reads the web"}},
        {"mirel", "", {}},
        {"person:cy", "", {}},
    };
    for (const Case& c : cases) {
        const AgentCard made = card(c.contact, ChatID::mirel());
        const QString role = c.role.isEmpty() ? made.contact().detail : c.role;
        EXPECT_EQ(made.role(made.missionAgent()), role) << c.contact.toStdString();
        QStringList missions;
        for (const AgentCard::MissionRow& m : made.missions()) missions << m.agent.title() + ": " + m.role;
        EXPECT_EQ(missions, c.missions) << c.contact.toStdString();
    }
    // Without an agent behind it, the contact's own line.
    const AgentCard lost = card("mirel", ChatID::mirel());
    // Passing no agent forces the fallback directly, whatever missionAgent() would have found for
    // this contact.
    EXPECT_EQ(lost.role(std::nullopt), lost.contact().detail);
}

TEST_F(AgentCardTest, ASeatsFacts)
{
    const AgentCard scout = card("news/scout", ChatID::mirel());
    // The model comes from the mission, and the files row names the mission's folder, since a seat
    // without a person has none of its own.
    EXPECT_EQ(shown(scout.rows(scout.missionAgent())),
              (QStringList{"reads: the web",
                           "latest pull, " + RelativeDate::text(QDateTime(QDate(2026, 3, 10), QTime(8, 0)), Time::now()) +
                               ": Scout found things",
                           "so far: 2 pulls", "model: " + ModelChoices::label(QString("m1")),
                           "files: in News's folder: " + tilde(data.agentDir("news"))}));
    // A seat without a pull: a count of none, and no latest pull.
    data.mission("solo-team", {{"title", "Solo"}, {"satellites", QJsonArray{ChatData::satellite("one")}}});
    const AgentCard one = card("solo-team/one", ChatID::mirel());
    const QStringList rows = shown(one.rows(one.missionAgent()));
    // With no latest pull row, the count moves up from third place to second, right after the
    // reads row.
    EXPECT_EQ(rows.at(1), "so far: 0 pulls");
    EXPECT_FALSE(rows.join("\n").contains("latest pull"));
    // Exactly one pull.
    data.run("solo-team", "20260310-100000", "Pull").report("pull").satellite("one").status("working");
    // A pull still working is counted at once, in the singular, but has no result to show, so the
    // count stays in second place.
    const AgentCard counted = card("solo-team/one", ChatID::mirel());
    EXPECT_EQ(shown(counted.rows(counted.missionAgent())).at(1), "so far: 1 pull");
}

TEST_F(AgentCardTest, ALeadsFactsTheAssistantsAndAPersons)
{
    const AgentCard lead = card("news", ChatID::mirel());
    store = &data.store();
    const Agent news = *store->views().agentNamed("news");
    // The daily 08:00 run has already passed at noon on March 10, so the next one falls on March
    // 11.
    QString schedule = news.mission->schedule->label() + " · next " +
                       RelativeDate::text(QDateTime(QDate(2026, 3, 11), QTime(8, 0)), Time::now());
    EXPECT_EQ(shown(lead.rows(lead.missionAgent())),
              (QStringList{"about: Watch the news", "reads: r/ClaudeAI", "schedule: " + schedule,
                           "model: " + ModelChoices::label(QString("m1")), "so far: 1 report · 1 useful",
                           "files: plain text you can read and edit: " + tilde(data.agentDir("news"))}));
    // No sources: no reads row.
    const AgentCard watcher = card("watcher", ChatID::mirel());
    // The rows are joined so that the word is ruled out anywhere on the card, not just at one
    // index.
    EXPECT_FALSE(shown(watcher.rows(watcher.missionAgent())).join("\n").contains("reads"));

    const AgentCard assistant = card("mirel", ChatID::mirel());
    // The assistant's memory file has two lines starting with a hyphen and a space, and six words
    // because each lone hyphen counts as one: "-", "a", "-", "b", "c", "d".
    EXPECT_EQ(shown(assistant.rows(assistant.missionAgent())),
              (QStringList{"memory: 2 notes · 6 words", "model: Default",
                           "files: plain text you can read and edit: " + tilde(data.agentDir("chat"))}));

    const AgentCard bo = card("person:bo", ChatID::mirel());
    EXPECT_EQ(shown(bo.rows(bo.missionAgent())),
              (QStringList{"about: Writes code",
                           "started: January 5, 2026",
                           "memory: Nothing yet", "voice: " + Kokoro::label("af_heart"),
                           "model: " + ModelChoices::label(std::nullopt),
                           "files: plain text you can read and edit: " + tilde(data.agentDir("person-bo"))}));
    // A person in a seat also shows the seat's pulls, and their own voice.
    data.run("news", "20260310-100000", "Pull").report("pull").satellite("helper").result("Helped\n");
    // Built after the helper's run is written, so that the card includes it. The seat's person is
    // Ann, which joins facts from the mission with facts from her own record.
    const AgentCard ann = card("news/helper", ChatID::mirel());
    const QStringList annRows = shown(ann.rows(ann.missionAgent()));
    EXPECT_TRUE(annRows.contains("so far: 1 pull")) << annRows.join("\n").toStdString();
    EXPECT_TRUE(annRows.contains("voice: " + Kokoro::label("am_adam")));
}

TEST_F(AgentCardTest, TilesAndWhetherTheCardIsInItsOwnChat)
{
    FakeWorkspace workspace;
    struct Case {
        QString contact;
        ChatID chat;
        bool thisChat;
        QStringList tiles;
    };
    // Message is offered only when the card is not in the contact's own one-to-one chat; the group
    // of two doesn't count as such. Bo's vacation turns "Set a Status" into "Edit Status", as Cy's
    // row shows by contrast.
    const QList<Case> cases{
        {"mirel", ChatID::mirel(), true, {"Edit", "Memory", "Files"}},
        {"mirel", chatWith("mirel", 2), false, {"Message", "Edit", "Memory", "Files"}},
        {"person:bo", chatWith("person:bo"), true, {"Edit", "Edit Status", "Memory", "Files"}},
        {"person:bo", chatWith("person:bo", 2), false, {"Message", "Edit", "Edit Status", "Memory", "Files"}},
        {"person:cy", ChatID::mirel(), false, {"Message", "Edit", "Set a Status", "Memory", "Files"}},
        {"news", ChatID::mission("news"), false, {"Message", "Edit Mission"}},
        {"news/scout", ChatID::mirel(), false, {"Message", "Edit Mission"}},
    };
    for (const Case& c : cases) {
        const AgentCard made = card(c.contact, c.chat);
        EXPECT_EQ(made.isThisChat(), c.thisChat) << c.contact.toStdString() << " in " << c.chat.key().toStdString();
        EXPECT_EQ(titles(made.tiles({})), c.tiles) << c.contact.toStdString() << " in " << c.chat.key().toStdString();
    }

    const QList<ProfileTile> assistant = card("mirel", ChatID::mirel()).tiles({});
    // In the assistant's own chat there is no Message tile, so index 0 is Edit and index 2 is
    // Files.
    assistant.at(0).run();
    EXPECT_EQ(nav->calls, QStringList{"settings telegram"});
    assistant.at(2).run();
    EXPECT_EQ(workspace.revealed, QStringList{store->home() + "/chat"});

    std::optional<QString> sheetFor;
    const QList<ProfileTile> bo = card("person:bo", ChatID::mirel()).tiles([&](const Person& p) { sheetFor = p.id; });
    // Bo's card is outside his chat here, so Message takes index 0 and the rest shift: 1 is Edit,
    // 2 Edit Status, 4 Files. The status tile hands the person to the callback instead of changing
    // the state.
    bo.at(2).run();
    EXPECT_EQ(sheetFor, std::optional<QString>("bo"));
    bo.at(1).run();
    EXPECT_EQ(state.editingPerson(), std::optional<QString>("bo"));
    EXPECT_EQ(state.pane(), Pane::newAgent);
    bo.at(4).run();
    EXPECT_EQ(workspace.revealed.last(), store->home() + "/person-bo");

    card("news", ChatID::mirel()).tiles({}).at(1).run();
    EXPECT_EQ(nav->calls.last(), "mission form news");
}

TEST_F(AgentCardTest, MessageOpensTheNewestOneToOneChatElseANewChat)
{
    card("person:bo", ChatID::mirel()).message();
    EXPECT_EQ(state.selected(), std::optional<ChatID>(chatWith("person:bo")));
    // The newest one is the one whose last turn started last.
    const DirectChat opened = *DirectChats::directChat(state.selected()->value, data.store());
    // Pins the expected turn by its stamp, so the check does not rest on chatWith() alone, which
    // could share a mistake with the card.
    EXPECT_EQ(opened.turns().last().id, "20260309-093000");

    // Cy has no chat yet, so the new-chat pane opens with Cy already picked.
    card("person:cy", ChatID::mirel()).message();
    EXPECT_EQ(state.form().picks(), QStringList{"person:cy"});
    EXPECT_EQ(state.pane(), Pane::addMembers);

    // From inside the group, the assistant's Message leads to its own chat, although no one-to-one
    // run with it was laid out.
    card("mirel", chatWith("mirel", 2)).message();
    EXPECT_EQ(state.selected(), std::optional<ChatID>(ChatID::mirel()));
}

TEST_F(AgentCardTest, ClearStatusForAPersonOnVacationAndAPausedLead)
{
    const AgentCard bo = card("person:bo", ChatID::mirel());
    ASSERT_TRUE(bo.away().has_value());
    EXPECT_EQ(bo.away()->until, QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    bo.clearStatus();
    // Checks the shared people list first, then a newly built card, so both the stored record and
    // what is derived from it must have changed.
    EXPECT_FALSE(People::shared().person("bo")->vacation.has_value());
    EXPECT_FALSE(card("person:bo", ChatID::mirel()).away().has_value());

    const AgentCard paused = card("paused", ChatID::mirel());
    ASSERT_TRUE(paused.away().has_value());
    paused.clearStatus();
    // The pause lives in this file, so its removal is checked on disk before a new card is asked.
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("paused") + "/done"));
    EXPECT_FALSE(card("paused", ChatID::mirel()).away().has_value());

    // A seat without a person never shows a status.
    EXPECT_FALSE(card("news/scout", ChatID::mirel()).away().has_value());
}
