// The profile's action tiles for every kind of chat, and what each does with the
// stand-in engine, real folders, the window's state and a recording navigation.
#include "app/Mirel.h"
#include "calls/AgentCall.h"
#include "platform/Defaults.h"
#include "profiles/AgentMemory.h"
#include "profiles/ProfileTiles.h"
#include "profiles/view/RecordingNavigation.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/FakeClock.h"
#include "support/FakeWorkspace.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/TeamChatState.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Pane = TeamChatState::Pane;

// Puts title and symbol into one string, such as "Edit (pencil)", so comparing two lists checks
// the wording, the symbols and the order of the tiles at once.
QStringList titlesProfileTiles(const QList<ProfileTile>& tiles)
{
    QStringList out;
    for (const ProfileTile& t : tiles) out << t.title + " (" + t.symbol + ")";
    return out;
}

// Finds a tile by its exact title. The pointer leads into the list passed in, so it is good only
// while that list lives; a temporary list lasts to the end of the statement, long enough to press
// the tile there.
const ProfileTile* tile(const QList<ProfileTile>& tiles, const QString& title)
{
    for (const ProfileTile& t : tiles)
        if (t.title == title) return &t;
    return nullptr;
}

// Gives each test a data folder with missions, people, a meeting, groups and a seat's chat, with
// the clock at noon on 10 March 2026. A test must set `store` before it calls `tilesOf` or
// `direct`, since both dereference it and it starts out null.
class ProfileTilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<RecordingNavigation>(false);
        // The raw pointer is taken before the move on the next line empties `owned`. Navigation
        // owns the recorder from then on, and the tests only look at its calls through `nav`.
        nav = owned.get();
        Navigation::install(std::move(owned));
        data.agent("chat", "Chief of staff.");
        // This mission has no `done` marker, unlike the two after it, whose markers differ only in
        // their text: "paused" and "finished".
        data.mission("news", {{"title", "News"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
        data.mission("paused", {{"title", "Paused"}}).agentFile("paused", "done", "paused\n");
        data.mission("ended", {{"title", "Ended"}}).agentFile("ended", "done", "finished\n");
        data.person("ann", DataFolder::personObject("ann", "Ann"));
        data.person("bo", DataFolder::personObject("bo", "Bo"));
        data.agent("person-ann").agent("person-bo");
        data.chatRun("chat", "20260310-090000", "Board", "done", QString("board"));
        // A group that has spoken, one that has not, and a chat with a mission's seat.
        data.dmRun("chat", "20260303-090000", "mirel").file("group", "group-0000000a");
        // The same group id is filed under a run of each member that has spoken, here one of the
        // assistant's and one of Ann's, a second apart.
        data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", "group-0000000a");
        GroupRoster::saveRoster("group-0000000a", {"mirel", "person:ann"});
        // Bo, first on the roster, has not spoken in this one yet.
        data.dmRun("person-ann", "20260305-090001", "person:ann").file("group", "group-000000bb");
        GroupRoster::saveRoster("group-000000bb", {"person:bo", "person:ann"});
        data.dmRun("chat", "20260302-090000", "news/scout", "Hello seat");
    }
    void TearDown() override
    {
        Navigation::install(nullptr);
        // The shared defaults are not the fixture's own `defaults`, so a model set by a test would
        // outlast it unless removed here.
        Defaults::shared().remove(QStringLiteral("model.agents"));
    }

    QList<ProfileTile> tilesOf(const ChatID& chat)
    {
        return ProfileTiles::tiles(chat, TeamWho::of(chat, *store), *store, state);
    }
    // Finds a group by its own id and a one-to-one chat by the id of its only member, as with
    // "news/scout". Two-member groups match by group id alone, so asking for a member never
    // returns a group.
    std::optional<ChatID> direct(const QString& id)
    {
        for (const DirectChat& c : DirectChats::directChats(*store))
            if (c.id == id || (c.members.size() == 1 && c.members.first().id == id)) return ChatID::dm(c.id);
        return std::nullopt;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
    QTemporaryDir dir;
    // Member order matters here: `dir` has to exist before its path is used, and `state` takes a
    // pointer to `defaults`, so it comes after it and is destroyed before it.
    Defaults defaults{dir.filePath("s.json")};
    TeamChatState state{&defaults};
    RecordingNavigation* nav = nullptr;
    AgentStore* store = nullptr;
};

}  // namespace

TEST_F(ProfileTilesTest, TilesForEveryKindOfChat)
{
    store = &data.store();
    const QStringList mission{"Run Now (play.fill)", "Set a Status (face.smiling)", "Edit (pencil)", "Memory (brain)",
                              "Files (folder.fill)"};
    EXPECT_EQ(titlesProfileTiles(tilesOf(ChatID::mission("news"))), mission);
    // Paused is a status to edit; any other marker is an end to resume from.
    EXPECT_EQ(titlesProfileTiles(tilesOf(ChatID::mission("paused"))).at(1), "Edit Status (face.smiling)");
    // The status tile is second in the mission's list, so index 1 shows how the marker alone
    // changes its title and symbol.
    EXPECT_EQ(titlesProfileTiles(tilesOf(ChatID::mission("ended"))).at(1), "Resume (play.circle.fill)");

    const QList<Conversation> meetings = DirectChats::meetings(*store);
    // Stops the test here if the meeting is missing, because `first()` below needs a list that is
    // not empty.
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(titlesProfileTiles(tilesOf(ChatID::meeting(meetings.first().id))),
              (QStringList{"Notes (doc.text.fill)", "New Chat (square.and.pencil)", "Delete (trash.fill)"}));

    ASSERT_TRUE(direct("group-0000000a"));
    EXPECT_EQ(titlesProfileTiles(tilesOf(*direct("group-0000000a"))),
              (QStringList{"Call (phone.fill)", "Name (pencil)", "Files (folder.fill)"}));
    // A group whose first member has not spoken yet has no tiles at all.
    ASSERT_TRUE(direct("group-000000bb"));
    EXPECT_TRUE(tilesOf(*direct("group-000000bb")).isEmpty());
    // A chat with a mission's seat leads to its mission.
    ASSERT_TRUE(direct("news/scout"));
    EXPECT_EQ(titlesProfileTiles(tilesOf(*direct("news/scout"))),
              (QStringList{"Call (phone.fill)", "Mission (scope)", "Files (folder.fill)"}));

    EXPECT_EQ(titlesProfileTiles(tilesOf(ChatID::mirel())),
              (QStringList{"Call (phone.fill)", "New Chat (square.and.pencil)", "Memory (brain)",
                           "Settings (gearshape.fill)", "Files (folder.fill)"}));
    // A mission the store does not know has nothing to act on.
    EXPECT_TRUE(tilesOf(ChatID::mission("nothing")).isEmpty());
}

TEST_F(ProfileTilesTest, RunNowAndStopGoToTheEngine)
{
    EngineRoot engine;
    // The chosen model has to reach the command line: "m1" here comes back as `--model m1` in the
    // pull's arguments.
    Defaults::shared().setText(QStringLiteral("model.agents"), QStringLiteral("m1"));
    store = &data.store();
    // The spy is set up before any press so that it is listening when the engine ends. The
    // launcher works asynchronously, and each `wait` runs the event loop for at most ten seconds.
    QSignalSpy ended(&store->launcher(), &EngineLauncher::ended);

    const QList<ProfileTile> idle = tilesOf(ChatID::mission("news"));
    ASSERT_EQ(idle.first().title, "Run Now");
    idle.first().run();
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"pull", "news", "--model", "m1"}));

    // A run with the status "working", begun an hour before the fixture's noon, is what turns Run
    // Now into Stop. The tiles are built anew afterwards, since the `idle` list still holds the
    // old title.
    data.run("news", "20260310-110000", "Pull").report("pull").status("working");
    store = &data.store();
    const QList<ProfileTile> busy = tilesOf(ChatID::mission("news"));
    ASSERT_EQ(busy.first().title, "Stop");
    QSignalSpy refreshed(store, &AgentStore::runsChanged);
    busy.first().run();
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"stop", "news"}));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST_F(ProfileTilesTest, MissionTilesOpenSheetsFormsAndFolders)
{
    FakeWorkspace workspace;
    store = &data.store();
    const QList<ProfileTile> tiles = tilesOf(ChatID::mission("news"));
    tile(tiles, "Set a Status")->run();
    tile(tiles, "Edit")->run();
    // Sheets and forms are recorded in the order they were asked for, so this one comparison
    // covers both presses.
    EXPECT_EQ(nav->calls, (QStringList{"status sheet news", "mission form news"}));
    tile(tiles, "Memory")->run();
    EXPECT_EQ(workspace.opened, QStringList{AgentMemory::path("news", *store)});
    EXPECT_TRUE(QFileInfo::exists(AgentMemory::path("news", *store)));
    tile(tiles, "Files")->run();
    // The whole list is compared after both presses, so it also shows that Memory opened its file
    // without revealing anything.
    EXPECT_EQ(workspace.revealed, QStringList{data.agentDir("news")});

    // Resume takes the marker away.
    tile(tilesOf(ChatID::mission("ended")), "Resume")->run();
    // The marker of this mission says "finished", which is why its second tile is Resume. The
    // mission runs again only once the file is gone, so the file itself is checked.
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("ended") + "/done"));
}

TEST_F(ProfileTilesTest, MeetingAndGroupTiles)
{
    FakeWorkspace workspace;
    store = &data.store();
    const ChatID meeting = ChatID::meeting(DirectChats::meetings(*store).first().id);
    state.open(meeting);
    // The meeting is open on its profile before Delete is pressed, so the empty selection and the
    // return to the thread below are real changes.
    state.setPane(Pane::profile);
    const QList<ProfileTile> tiles = tilesOf(meeting);
    tile(tiles, "Notes")->run();
    // A meeting's notes are in its run folder under the assistant's agent, named by the start time
    // the fixture gave it.
    EXPECT_EQ(workspace.revealed, QStringList{data.runsDir("chat") + "/20260310-090000"});
    tile(tiles, "Delete")->run();
    EXPECT_EQ(state.selected(), std::nullopt);
    EXPECT_EQ(state.pane(), Pane::thread);
    store = &data.store();
    EXPECT_TRUE(DirectChats::meetings(*store).isEmpty());

    tile(tilesOf(*direct("group-0000000a")), "Name")->run();
    EXPECT_EQ(nav->calls, QStringList{"group name sheet group-0000000a"});
    tile(tilesOf(*direct("news/scout")), "Mission")->run();
    EXPECT_EQ(state.selected(), std::optional<ChatID>(ChatID::mission("news")));
    // Delete left the pane on the thread, so finding the profile here shows that the Mission tile
    // switched the pane as well as the chat.
    EXPECT_EQ(state.pane(), Pane::profile);
}

TEST_F(ProfileTilesTest, AssistantTilesAndTheCallOrder)
{
    EngineRoot engine;  // the call's live session
    FakeWorkspace workspace;
    store = &data.store();
    state.open(ChatID::mirel());
    state.setPane(Pane::profile);
    const QList<ProfileTile> tiles = tilesOf(ChatID::mirel());

    // The thread shows before the call starts.
    std::optional<bool> loggedWhenThreadShowed;
    QObject::connect(&state, &TeamChatState::selectionChanged, &state, [&] {
        // Looks at the log only the first time the thread shows. The `!` asks whether the optional
        // is still empty, not whether it holds false, so a later change cannot overwrite the first
        // answer.
        if (state.pane() == Pane::thread && !loggedWhenThreadShowed)
            loggedWhenThreadShowed = TestHome::readLog().contains("call: started with ");
    });
    tile(tiles, "Call")->run();
    // Only false passes: an empty value would mean the thread never showed, and true that the call
    // was logged as started before it did.
    EXPECT_EQ(loggedWhenThreadShowed, std::optional<bool>(false));
    EXPECT_TRUE(TestHome::readLog().contains("call: started with " + Mirel::name() + " (voice, a new chat, "));
    EXPECT_EQ(AgentCall::shared().chat(), ChatID::mirel());
    // The call is shared by the whole process, so it is ended here, and the engine is waited for
    // before the test goes on.
    AgentCall::shared().end();
    EXPECT_TRUE(engine.waitUntilDone());

    // The call left the thread showing, so the profile is put back to let the check below see New
    // Chat change the pane.
    state.setPane(Pane::profile);
    tile(tiles, "New Chat")->run();
    EXPECT_TRUE(state.freshMirel());
    EXPECT_EQ(state.pane(), Pane::thread);

    tile(tiles, "Settings")->run();
    EXPECT_EQ(nav->calls, QStringList{"settings telegram"});
    tile(tiles, "Files")->run();
    EXPECT_EQ(workspace.revealed, QStringList{store->home() + "/chat"});
    tile(tiles, "Memory")->run();
    EXPECT_EQ(workspace.opened, QStringList{AgentMemory::path("chat", *store)});
}

TEST_F(ProfileTilesTest, RenamingTheAssistantTakesOnlyAConfirmedName)
{
    FakeAlerts alerts;
    const QString before = Mirel::name();
    // A good name is typed but the answer is Cancel, so only the button can be what keeps the old
    // name.
    alerts.type("Iris");
    alerts.answerWith(1);  // Cancel
    ProfileTiles::renameAssistant();
    EXPECT_EQ(Mirel::name(), before);
    // The reverse case: the answer is Rename, button 0, but the text is only spaces, so the name
    // must stay.
    alerts.type("   ");
    alerts.answerWith(0);
    ProfileTiles::renameAssistant();
    EXPECT_EQ(Mirel::name(), before);
    alerts.type("Iris");
    ProfileTiles::renameAssistant();
    EXPECT_EQ(Mirel::name(), "Iris");
    // Each of the three calls asked its question, also the two that changed nothing. The assertion
    // guards the `first()` calls below, which look at the question asked while the old name still
    // stood.
    ASSERT_EQ(alerts.questions().size(), 3);
    EXPECT_EQ(alerts.questions().first().message, "Rename " + before);
    EXPECT_EQ(alerts.questions().first().text, before);
    EXPECT_EQ(alerts.questions().first().buttons.first(), "Rename");
}

TEST_F(ProfileTilesTest, ClearStatusOnlyForAnAwayAgentNotAtWork)
{
    store = &data.store();
    EXPECT_TRUE(ProfileTiles::clearable(TeamWho::of(ChatID::mission("paused"), *store)));
    EXPECT_FALSE(ProfileTiles::clearable(TeamWho::of(ChatID::mission("ended"), *store)));
    EXPECT_FALSE(ProfileTiles::clearable(TeamWho::of(ChatID::mission("news"), *store)));
    // A copy of the paused mission's state with just the working flag changed. The same mission
    // was clearable above, so the flag alone turns the answer to false.
    TeamWho working = TeamWho::of(ChatID::mission("paused"), *store);
    working.working = true;
    EXPECT_FALSE(ProfileTiles::clearable(working));
}
