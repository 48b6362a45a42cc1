// The profile's tab block as data over fixture data folders: which tab shows,
// the member rows of every kind of chat, the report list and the link rows.
#include "app/Mirel.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "profiles/ProfileLists.h"
#include "profiles/TeamProfile.h"
#include "support/FakeClock.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/Threads.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ProfileLists::MemberRow;

// "name | detail | badge | open | card" per row, with "-" for none.
QStringList shown(const QList<MemberRow>& rows)
{
    // Writing out all five fields makes an absent badge, target or card part of the comparison. An
    // empty detail is not absent: it stays empty between its separators, without a dash.
    QStringList out;
    for (const MemberRow& r : rows)
        out << QStringList{r.name, r.detail, r.badge.value_or("-"), r.open ? r.open->key() : "-", r.card.value_or("-")}
                   .join(" | ");
    return out;
}

// Works out who is in the chat anew from the store at each call, so one test can ask about several
// chats in turn.
QStringList members(const ChatID& chat, AgentStore& store)
{
    return shown(ProfileLists::members(chat, TeamWho::of(chat, store), store, People::shared()));
}

// Every test starts from the same people and missions and adds its own runs before it asks for the
// store. The missions differ in lead, kind, role and sources, so that each wording of a member row
// has one mission to show it.
class ProfileListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.agent("chat", "Chief of staff.");
        // Bo and Ann both have a person's record, but only Bo gets an agent folder.
        data.person("bo", DataFolder::personObject("bo", "Bo"));
        data.person("ann", DataFolder::personObject("ann", "Ann"));
        data.agent("person-bo");
        // Of the two satellites, scout has a source of its own and no person, while ann is tied to
        // the person Ann and has no source.
        QJsonObject team{{"title", "Team"},
                         {"lead", "bo"},
                         {"satellites", QJsonArray{ChatData::satellite("scout", {{"sources", QJsonObject{{"reddit", QJsonArray{"ClaudeAI"}}}}}),
                                                   ChatData::satellite("ann", {{"person", "ann"}})}}};
        data.mission("mission-team", team);
        // The lower-case title is there for the sorting test: by plain character codes it would
        // come after "Team". This is also the one mission with both a kind and a role.
        data.mission("mission-alpha", {{"title", "alpha"}, {"lead", "bo"}, {"kind", "watch"}, {"role", "Keeps watch"}});
        data.mission("mission-reads", {{"title", "Reads"}, {"lead", "bo"}, {"sources", QJsonObject{{"hn", "agents"}}}});
        data.mission("mission-nolead", {{"title", "Beta"}});
        // No person with this id exists, so the mission names a lead who cannot be found.
        data.mission("mission-gone", {{"title", "Gone"}, {"lead", "nobody"}});
    }

    // Declared before the data, so the time is already fixed when the data folder is made and
    // stays so until it is gone.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
};

}  // namespace

TEST(ProfileLists, TabFallsBackWithoutForgettingThePick)
{
    QTemporaryDir dir;
    const QStringList mission{"Members", "Reports", "Links"};
    const QStringList meeting{"Members", "Links"};
    // Reports picked in a mission; a meeting has none and shows Members; the next
    // mission shows Reports again, since the pick itself is kept.
    struct Case {
        QStringList names;
        QString picked;
        std::optional<QString> visible;
    };
    // The pick goes in as a plain value and comes back only if the chat has that tab, otherwise
    // the first tab is shown. With no tabs there is nothing to show, whatever was picked.
    const QList<Case> cases{{mission, "Reports", QString("Reports")},
                            {meeting, "Reports", QString("Members")},
                            {mission, "Reports", QString("Reports")},
                            {meeting, "Links", QString("Links")},
                            {{}, "Links", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ProfileLists::visibleTab(c.names, c.picked), c.visible) << c.picked.toStdString();
}

TEST_F(ProfileListsTest, MissionMembersForEachKindOfLead)
{
    AgentStore& store = data.store();
    // The user comes first, then the lead, then the satellites in the order of the mission's file.
    // The lead's card is the mission's key, and a satellite's adds a slash and its own name. With
    // no source given, ann "reads the web".
    EXPECT_EQ(members(ChatID::mission("mission-team"), store),
              (QStringList{"You | owner | owner | - | -", "Bo | reports to you over the team | lead | - | mission-team",
                           "scout | @scout · reads r/ClaudeAI | - | - | mission-team/scout",
                           "ann | @ann · reads the web | - | - | mission-team/ann"}));
    // Without satellites: no badge, the kind label, and what it reads only when it reads something.
    EXPECT_EQ(members(ChatID::mission("mission-alpha"), store).at(1), "Bo | Watch | - | - | mission-alpha");
    // No kind is set here, so the label is "Routine".
    EXPECT_EQ(members(ChatID::mission("mission-reads"), store).at(1),
              "Bo | Routine · reads HN “agents” | - | - | mission-reads");
    // No lead, or one who is not on the roster: nobody to open.
    EXPECT_EQ(members(ChatID::mission("mission-nolead"), store).at(1), "No agent yet | add one with Edit | - | - | -");
    EXPECT_EQ(members(ChatID::mission("mission-gone"), store).at(1), "No agent yet | add one with Edit | - | - | -");

    // A satellite with a person takes the person's initial and tint.
    const QList<MemberRow> rows =
        ProfileLists::members(ChatID::mission("mission-team"), TeamWho::of(ChatID::mission("mission-team"), store),
                              store, People::shared());
    // The row is called "ann" after the satellite, but the avatar is made from the person's name
    // and tint.
    EXPECT_EQ(rows.at(3).avatar, TeamAvatar::initialOf("Ann", People::shared().person("ann")->tint()));
    EXPECT_EQ(rows.at(2).avatar.kind, TeamAvatar::Kind::initial);
    // Scout has no person, so the letter is the upper-case initial of the satellite's own name.
    EXPECT_EQ(rows.at(2).avatar.text, "S");
}

TEST_F(ProfileListsTest, MeetingDirectAndAssistantMembers)
{
    // The kind "board" is what makes this run a meeting. In the attendees the name in brackets is
    // looked up as a mission title: "Team" is found and its row opens that mission, "Nobody" is
    // not and its row opens nothing.
    data.chatRun("chat", "20260310-090000", "Board", "done", QString("board"))
        .file("attendees", "Lead (Team), Watcher (Nobody)\n");
    data.dmRun("person-bo", "20260308-093000", "person:bo", "Hello Bo");
    AgentStore& store = data.store();

    const QList<Conversation> meetings = DirectChats::meetings(store);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(members(ChatID::meeting(meetings.first().id), store),
              (QStringList{"You | called the meeting | owner | - | -", Mirel::name() + " | in the chair | chair | - | -",
                           "Team | Lead | - | mission:mission-team | -", "Nobody | Watcher | - | - | -"}));
    const QList<MemberRow> meetingRows = ProfileLists::members(
        ChatID::meeting(meetings.first().id), TeamWho::of(ChatID::meeting(meetings.first().id), store), store,
        People::shared());
    // An attendee without a mission gets a general person symbol in the lead's colour.
    EXPECT_EQ(meetingRows.at(3).avatar, TeamAvatar::symbol("person.fill", Palette::lead()));

    const QList<DirectChat> chats = DirectChats::directChats(store);
    ASSERT_EQ(chats.size(), 1);
    // Bo's detail is taken from the chat itself, so this checks that it is passed on and not how
    // it is worded.
    EXPECT_EQ(members(ChatID::dm(chats.first().id), store),
              (QStringList{"You | owner | owner | - | -",
                           "Bo | " + chats.first().members.first().detail + " | - | - | person:bo"}));
    // A chat that is not found gives no rows at all, not even the user's own.
    EXPECT_TRUE(members(ChatID::dm("nothing-here"), store).isEmpty());

    // The assistant lists every mission by title, whatever its case; the role when set.
    EXPECT_EQ(members(ChatID::mirel(), store),
              (QStringList{"You | owner | owner | - | -", "alpha | Keeps watch | - | - | mission-alpha",
                           "Beta | Routine | - | - | mission-nolead", "Gone | Routine | - | - | mission-gone",
                           "Reads | Routine | - | - | mission-reads", "Team | Routine | - | - | mission-team"}));
}

// A meeting called from New Chat hands the engine its members by folder, and the
// attendees come back so: each row still names the mission by its title and the
// person by name, and the mission's row opens its chat.
TEST_F(ProfileListsTest, MeetingMembersNamedByTheirFoldersShowTheirNames)
{
    // These are folder names without brackets, so there is no separate title or role to show. The
    // detail stays empty, which gives the two spaces between the separators below.
    data.chatRun("chat", "20260310-090000", "Board", "done", QString("board"))
        .file("attendees", "mission-alpha, person-bo\n");
    AgentStore& store = data.store();
    const QList<Conversation> meetings = DirectChats::meetings(store);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(members(ChatID::meeting(meetings.first().id), store),
              (QStringList{"You | called the meeting | owner | - | -", Mirel::name() + " | in the chair | chair | - | -",
                           "alpha |  | - | mission:mission-alpha | -", "Bo |  | - | - | -"}));
}

TEST_F(ProfileListsTest, TappingARowOpensACardThenAChatThenNothing)
{
    // The state gets a settings file of its own, so nothing this test opens reaches the shared
    // settings. The folder is declared first because it has to outlive the settings and the state
    // that use it.
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    TeamChatState state(&defaults);
    state.open(ChatID::mirel());
    state.setPane(TeamChatState::Pane::profile);

    // The user's own row has neither a card nor a chat, so the open card and the selected chat
    // stay as they were.
    ProfileLists::tap(ProfileLists::you(), state);
    EXPECT_EQ(state.card(), std::nullopt);
    EXPECT_EQ(state.selected(), std::optional<ChatID>(ChatID::mirel()));

    // The last two fields are the chat to open and the card; here only the chat is set.
    MemberRow attendee{TeamAvatar{}, "Team", "Lead", std::nullopt, ChatID::mission("mission-team"), std::nullopt};
    // Leaves the profile on purpose, so the check below shows that the tap itself brings it back.
    state.setPane(TeamChatState::Pane::thread);
    ProfileLists::tap(attendee, state);
    EXPECT_EQ(state.selected(), std::optional<ChatID>(ChatID::mission("mission-team")));
    EXPECT_EQ(state.pane(), TeamChatState::Pane::profile);

    // This row has both a chat and a card, and the card wins: the selected chat stays the mission
    // and does not become the assistant's.
    MemberRow lead{TeamAvatar{}, "Bo", "", std::nullopt, ChatID::mirel(), QString("mission-team")};
    ProfileLists::tap(lead, state);
    EXPECT_EQ(state.card(), std::optional<QString>("mission-team"));
    EXPECT_EQ(state.selected(), std::optional<ChatID>(ChatID::mission("mission-team")));
}

TEST_F(ProfileListsTest, ReportsListTheNewest100OldestFirst)
{
    // The runs are one minute apart, so their ids sort in the order of i. Of 150 runs the newest
    // 100 are 50 to 149, and row n therefore holds report n + 50: row 0 is report 50 and row 96 is
    // report 146.
    for (int i = 0; i < 150; ++i) {
        const QString id = QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(i * 60).toString("yyyyMMdd-HHmmss");
        auto run = data.run("mission-alpha", id, "Pull");
        run.report("pull").result(QString("report %1\n").arg(i));
        // The last three runs are the special ones: 149 is row 99, 148 is row 98 and 147 is row
        // 97.
        if (i == 149) run.rating("useful");
        if (i == 148) run.rating("not");
        if (i == 147) run.status("died");
    }
    AgentStore& store = data.store();
    const QList<TeamLine> lines = Threads::thread(ChatID::mission("mission-alpha"), store);
    const QList<ProfileLists::ReportRow> rows = ProfileLists::reports(lines);
    ASSERT_EQ(rows.size(), 100);
    EXPECT_EQ(rows.first().preview, "report 50");
    EXPECT_EQ(rows.at(96).preview, "report 146");
    // Run 147 wrote a result too, but a run that died shows its status in place of the text.
    EXPECT_EQ(rows.at(97).preview, "died");
    EXPECT_EQ(rows.at(99).symbol, "hand.thumbsup.fill");
    EXPECT_EQ(rows.at(98).symbol, "hand.thumbsdown");
    EXPECT_EQ(rows.at(96).symbol, "doc.text");
    EXPECT_TRUE(rows.first().date.has_value());
    // Only the year is checked, so the rest of the date's format is left open.
    EXPECT_TRUE(rows.first().date->contains("2026")) << rows.first().date->toStdString();

    // A mission that has never run gives an empty list.
    EXPECT_TRUE(ProfileLists::reports(Threads::thread(ChatID::mission("mission-nolead"), store)).isEmpty());
}

TEST(ProfileLists, LinkRowsTakeTheHostWithoutWww)
{
    struct Case {
        QString link;
        QString letter;
        QString title;
    };
    const QList<Case> cases{{"https://www.example.com/a?b=1", "E", "example.com"},
                            {"https://news.ycombinator.com/item", "N", "news.ycombinator.com"},
                            {"mailto:someone", "?", "mailto:someone"},
                            {"file:///tmp/x", "?", "file:///tmp/x"}};
    for (const Case& c : cases) {
        // A link without a date of its own gives a row without a time.
        const ProfileLists::LinkRow row = ProfileLists::linkRow({QUrl(c.link), std::nullopt});
        EXPECT_EQ(row.letter, c.letter) << c.link.toStdString();
        EXPECT_EQ(row.title, c.title) << c.link.toStdString();
        EXPECT_EQ(row.full, c.link);
        EXPECT_EQ(row.time, std::nullopt);
    }
}

TEST_F(ProfileListsTest, LinksOfTheRepliesNewestFirst)
{
    // The older run is written first, so the expected order is the reverse of the order of
    // writing.
    data.run("mission-alpha", "20260309-080000", "Pull").report("pull").result("See https://www.old.example/x\n");
    data.run("mission-alpha", "20260310-080000", "Pull").report("pull").result("See https://new.example/y\n");
    AgentStore& store = data.store();
    const QList<ProfileLists::LinkRow> rows =
        ProfileLists::links(Threads::thread(ChatID::mission("mission-alpha"), store));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).title, "new.example");
    EXPECT_EQ(rows.at(1).title, "old.example");
    EXPECT_TRUE(rows.at(0).time.has_value());
}

TEST_F(ProfileListsTest, OrgChartOnlyForATeam)
{
    AgentStore& store = data.store();
    const auto chart = ProfileLists::orgChart(TeamWho::of(ChatID::mission("mission-team"), store), People::shared());
    ASSERT_TRUE(chart.has_value());
    // The chain holds the lead alone; the user is not a box in it.
    ASSERT_EQ(chart->chain.size(), 1);
    // The identity runs name and role together, so this one string checks both: "Bo" and
    // "orchestrator · reports to you".
    EXPECT_EQ(chart->chain.first().identity(), "Boorchestrator · reports to you");
    ASSERT_EQ(chart->team.size(), 2);
    EXPECT_EQ(chart->team.first().role, "worker · reads r/ClaudeAI");
    // A satellite has no chat of its own, so its box has nothing to open.
    EXPECT_FALSE(chart->team.first().open.has_value());
    // Alpha has a lead but no satellites, and that alone is not a team.
    EXPECT_FALSE(ProfileLists::orgChart(TeamWho::of(ChatID::mission("mission-alpha"), store), People::shared()));
    // The team's mission has "People" as its last tab, after the others.
    EXPECT_EQ(TeamProfile::tabNames(ChatID::mission("mission-team"), TeamWho::of(ChatID::mission("mission-team"), store)).last(),
              "People");
}
