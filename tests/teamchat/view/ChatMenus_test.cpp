// The chat actions menu and the chat row menu as data over real data folders:
// their entries for every kind of chat and the edge cases, and what the
// entries do: the engine's arguments for "Run Now" and "Stop", the archive
// marker and the selection, copying, revealing and renaming the assistant.
#include "app/Mirel.h"
#include "base/Files.h"
#include "calls/AgentCall.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/FakeClipboard.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/list/TeamMessageMenu.h"
#include "teamchat/view/TeamChatActions.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the menu from the store and the shared TeamChat state as they are at the call, so a test
// that changes either must call it again. After "Archive", for example, only a new call has the
// "Unarchive" entry.
TeamMenu actions(const ChatID& chat, AgentStore& store)
{
    return TeamChatActions::make(chat, TeamWho::of(chat, store), store, TeamChat::state());
}

// Turns a menu into the strings the tables below compare: "|" is a separator, "Copy ▸(3)" a
// submenu with three entries, and "(off)" marks an entry that can't be chosen.
QStringList printed(const TeamMenu& menu)
{
    return TeamMessageMenu::printed(menu);
}

// Looks through the items in order, and through each item's submenu before the next item; the
// first match wins. The pointer leads into `menu`, so it is good only while that menu lives.
const TeamMenuItem* itemTitled(const TeamMenu& menu, const QString& title)
{
    for (const TeamMenuItem& item : menu) {
        if (item.title == title) return &item;
        // One level down is enough: "Copy Name" and "Copy Link" sit inside the "Copy" submenu and
        // are found here.
        for (const TeamMenuItem& sub : item.submenu)
            if (sub.title == title) return &sub;
    }
    return nullptr;
}

// Runs an entry by its title, as a click would. The ASSERTs return from this helper only: a
// missing title fails the test, but the caller's next lines still run.
void choose(const TeamMenu& menu, const QString& title)
{
    const TeamMenuItem* item = itemTitled(menu, title);
    ASSERT_TRUE(item) << title.toStdString();
    ASSERT_TRUE(item->run);
    item->run();
}

// Makes a list row by hand, so its pinned, muted and archived flags are what the caller passes,
// whatever the store or the state says.
TeamChatSummary summaryRow(const ChatID& chat, const QString& title, bool pinned = false, bool muted = false, bool archived = false)
{
    TeamChatSummary r;
    r.id = chat;
    r.title = title;
    r.pinned = pinned;
    r.muted = muted;
    r.archived = archived;
    return r;
}

// The data folder the tests share in shape: one mission for each state a menu tells apart, one
// meeting, one group chat and one chat with a single person. Each test makes its own.
struct Folder {
    ChatData data;
    Folder()
    {
        data.agent("chat").agent("person-ann").agent("person-bo");
        data.person("ann", DataFolder::personObject("ann", "Ann"));
        data.person("bo", DataFolder::personObject("bo", "Bo"));
        data.mission("mission-run", QJsonObject{{"title", "Running"}});
        // The "working" run is what makes this mission's menu offer "Stop" in place of "Run Now".
        data.chatRun("mission-run", "20260310-110000", "Go", "working");
        data.mission("mission-idle", QJsonObject{{"title", "Idle"}});
        // The text in the `done` file decides the status entry: "paused" and "vacation until" give
        // "Edit Status…", "archived" gives "Resume", and no file, as for mission-idle, gives "Set
        // a Status…".
        data.mission("mission-paused", QJsonObject{{"title", "Paused"}}).agentFile("mission-paused", "done", "paused\n");
        data.mission("mission-old", QJsonObject{{"title", "Old"}}).agentFile("mission-old", "done", "archived\n");
        data.mission("mission-away", QJsonObject{{"title", "Away"}})
            .agentFile("mission-away", "done", "vacation until 2099-01-01T09:00:00\n");
        // The "board" run is the meeting; its chat is addressed by the run's id.
        data.chatRun("chat", "20260310-090000", "Board", "done", QString("board")).file("agenda", "Roadmap\n");
        // The same `group` text in Ann's and Bo's runs joins them into one chat, group-0000000a.
        // The run further down has no such file, so it is a chat of its own under its run id.
        data.dmRun("person-ann", "20260309-090000", "person:ann").file("group", "group-0000000a");
        data.dmRun("person-bo", "20260309-090001", "person:bo").file("group", "group-0000000a");
        data.dmRun("person-ann", "20260308-090000", "person:ann", "Hello Ann");
    }
};

}  // namespace

// Compares whole menus, so an added, dropped or moved entry or separator fails here. The ids
// "mission-gone", "nothing" and "nobody" stand for chats the folder knows nothing of.
TEST(ChatMenus, EntriesForEveryKindOfChat)
{
    Folder folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    // Pins and archived chats are kept by chat key, the kind and the id with a colon between.
    // These two lines are why mission-idle shows "Unpin" and Ann's chat "Unarchive" below.
    state.look().setPins({"mission:mission-idle"});
    state.look().setArchivedChats({"dm:20260308-090000"});
    const QString copy = "Copy ▸(3)";
    const QStringList head{"Mission Details", copy};

    // Entries that don't apply are left out but the separators stay, so mission-gone has two in a
    // row: without a folder there is nothing to run, to give a status or to show.
    const struct {
        ChatID chat;
        QStringList entries;
    } cases[]{
        {ChatID::mission("mission-run"),
         {"Mission Details", copy, "Pin", "|", "Stop", "Set a Status…", "Show Files in File Manager", "|", "Archive"}},
        {ChatID::mission("mission-idle"),
         {"Mission Details", copy, "Unpin", "|", "Run Now", "Set a Status…", "Show Files in File Manager", "|", "Archive"}},
        // A paused mission is away: its status is edited, not resumed.
        {ChatID::mission("mission-paused"),
         {"Mission Details", copy, "Pin", "|", "Run Now", "Edit Status…", "Show Files in File Manager", "|", "Archive"}},
        {ChatID::mission("mission-old"),
         {"Mission Details", copy, "Pin", "|", "Run Now", "Resume", "Show Files in File Manager", "|", "Archive"}},
        {ChatID::mission("mission-away"),
         {"Mission Details", copy, "Pin", "|", "Run Now", "Edit Status…", "Show Files in File Manager", "|", "Archive"}},
        {ChatID::mission("mission-gone"), {"Mission Details", copy, "Pin", "|", "|", "Archive"}},
        {ChatID::meeting("20260310-090000"),
         {"Meeting Details", "Copy ▸(2)", "Pin", "|", "Show Notes in File Manager", "|", "Move to Trash"}},
        {ChatID::meeting("nothing"), {"Meeting Details", "Copy ▸(2)", "Pin", "|"}},
        {ChatID::dm("group-0000000a"), {"Profile", copy, "Pin", "|", "Name Group…", "|", "Archive"}},
        {ChatID::dm("20260308-090000"),
         {"Profile", copy, "Pin", "|", "Edit Ann…", "Show Files in File Manager", "|", "Unarchive"}},
        {ChatID::dm("nobody"), {"Profile", copy, "Pin", "|", "|", "Archive"}},
        {ChatID::mirel(),
         {"Profile", copy, "Pin", "|", "New Chat", "Rename " + Mirel::name() + "…", Mirel::name() + " Settings…",
          "Show Files in File Manager"}},
    };
    // EXPECT, not ASSERT, so one wrong menu doesn't hide the others; the chat's key tells which
    // case failed.
    for (const auto& c : cases) EXPECT_EQ(printed(actions(c.chat, store)), c.entries) << c.chat.key().toStdString();
    // A meeting has no link to copy.
    EXPECT_FALSE(itemTitled(actions(ChatID::meeting("20260310-090000"), store), "Copy Link"));

    // The row menu takes pin, alerts and archive from the row itself: mission-idle is pinned in
    // the state, yet its row says false and so offers "Pin". "Call" shows for the assistant, the
    // group and Ann, but not for a meeting, a mission or an unknown person.
    const struct {
        TeamChatSummary row;
        QStringList entries;
    } rows[]{
        {summaryRow(ChatID::mirel(), Mirel::name(), true),
         {"Call " + Mirel::name(), "|", "Unpin", "|", "Hide Alerts", "Archive", "|", "Delete… (off)"}},
        {summaryRow(ChatID::meeting("20260310-090000"), "Roadmap", false, true),
         {"Pin", "|", "Show Alerts", "Archive", "|", "Delete…"}},
        {summaryRow(ChatID::dm("group-0000000a"), "Ann & Bo"),
         {"Call Ann & Bo", "|", "Pin", "Name Group…", "|", "Hide Alerts", "Archive", "|", "Delete…"}},
        {summaryRow(ChatID::dm("20260308-090000"), "Ann", false, false, true),
         {"Call Ann", "|", "Pin", "|", "Hide Alerts", "Unarchive", "|", "Delete…"}},
        {summaryRow(ChatID::dm("nobody"), "Nobody"), {"Pin", "|", "Hide Alerts", "Archive", "|", "Delete…"}},
        {summaryRow(ChatID::mission("mission-idle"), "Idle"), {"Pin", "|", "Hide Alerts", "Archive", "|", "Delete…"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(printed(ChatRowMenu::make(r.row, store, state)), r.entries) << r.row.id.key().toStdString();
}

// The one entry has to do two things: select the chat in the state and start a call on that same
// chat, with camera and screen off.
TEST(ChatMenus, CallingFromARowOpensTheChatAndStartsTheCall)
{
    EngineRoot root;
    FakeSpeechRecognizer recognizer;  // the permission question stays open
    Folder folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    choose(ChatRowMenu::make(summaryRow(ChatID::dm("20260308-090000"), "Ann"), store, state), "Call Ann");
    EXPECT_EQ(state.selected(), ChatID::dm("20260308-090000"));
    EXPECT_EQ(AgentCall::shared().chat(), ChatID::dm("20260308-090000"));
    EXPECT_FALSE(AgentCall::shared().camera());
    EXPECT_FALSE(AgentCall::shared().screen());
    // The call lives in a shared object, so it has to be ended here or it would still be on after
    // this test.
    AgentCall::shared().end();
    EXPECT_TRUE(root.waitUntilDone());
}

// Checks the exact arguments the engine gets from the two entries.
TEST(ChatMenus, RunNowAndStopGoToTheEngine)
{
    EngineRoot root;
    Folder folder;
    AgentStore& store = folder.data.store();
    // The chosen model must turn up as "--model sonnet" on the pull; stopping takes no model.
    Defaults::shared().setText("model.agents", "sonnet");
    // Made before the entries run, so that no end is missed.
    QSignalSpy ended(&store.launcher(), &EngineLauncher::ended);
    choose(actions(ChatID::mission("mission-idle"), store), "Run Now");
    choose(actions(ChatID::mission("mission-run"), store), "Stop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= 2; }, 20000));
    QList<QStringList> calls = root.callArgs();
    // The two launches may be recorded in either order; sorting puts "pull" before "stop" and
    // makes the comparison steady.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (QList<QStringList>{{"pull", "mission-idle", "--model", "sonnet"}, {"stop", "mission-run"}}));
    EXPECT_TRUE(root.waitUntilDone());
}

// Archiving touches three things that must stay in step: the list of archived chats, the mission's
// `done` file and the selection. Both menus are used, as each has its own "Archive" entry.
TEST(ChatMenus, ArchivingWritesTheMarkerOnlyWhereNoneIsAndClearsTheSelection)
{
    Folder folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();
    const QString idleMarker = folder.data.agentDir("mission-idle") + "/done";
    const QString pausedMarker = folder.data.agentDir("mission-paused") + "/done";

    // Selected first, so that there is a selection for the archiving to clear.
    state.open(ChatID::mission("mission-idle"));
    choose(actions(ChatID::mission("mission-idle"), store), "Archive");
    EXPECT_TRUE(state.look().archivedChats().contains("mission:mission-idle"));
    // The folder gives mission-idle no `done` file, so this one was written by the entry.
    EXPECT_EQ(Files::contents(idleMarker).value(), QByteArray("archived\n"));
    EXPECT_FALSE(state.selected());

    // A paused mission keeps its own marker.
    choose(ChatRowMenu::make(summaryRow(ChatID::mission("mission-paused"), "Paused"), store, state), "Archive");
    EXPECT_EQ(Files::contents(pausedMarker).value(), QByteArray("paused\n"));

    // Unarchiving lifts exactly the archive stop and leaves the selection.
    state.open(ChatID::mission("mission-idle"));
    // The menu is built anew, since the one from before the archiving still says "Archive".
    choose(actions(ChatID::mission("mission-idle"), store), "Unarchive");
    EXPECT_FALSE(QFile::exists(idleMarker));
    EXPECT_FALSE(state.look().archivedChats().contains("mission:mission-idle"));
    EXPECT_EQ(state.selected(), ChatID::mission("mission-idle"));

    // Archiving a chat that is not selected leaves the selection.
    choose(ChatRowMenu::make(summaryRow(ChatID::mirel(), Mirel::name()), store, state), "Archive");
    // The assistant's key is the bare word, with no id after it.
    EXPECT_TRUE(state.look().archivedChats().contains("mirel"));
    EXPECT_EQ(state.selected(), ChatID::mission("mission-idle"));
}

// The three fakes record what the entries copy, reveal and ask, and so must exist before an entry
// runs.
TEST(ChatMenus, CopyRevealRenameAndTheAssistantsNewChat)
{
    FakeClipboard clipboard;
    FakeWorkspace workspace;
    FakeAlerts alerts;
    Folder folder;
    AgentStore& store = folder.data.store();
    TeamChatState& state = TeamChat::state();

    const TeamMenu mission = actions(ChatID::mission("mission-idle"), store);
    choose(mission, "Copy Name");
    EXPECT_EQ(clipboard.text(), "Idle");
    choose(mission, "Copy Link");
    // Only the end of the link is checked: the kind of chat and its id.
    EXPECT_TRUE(clipboard.text().endsWith("chat/mission/mission-idle")) << clipboard.text().toStdString();
    choose(mission, "Show Files in File Manager");
    // `revealed` grows by one with each entry that shows files, so the indexes 0, 1 and 2 below
    // follow the order of the calls.
    EXPECT_EQ(workspace.revealed.value(0), folder.data.agentDir("mission-idle"));
    choose(mission, "Mission Details");
    EXPECT_EQ(state.pane(), TeamChatState::Pane::profile);

    choose(actions(ChatID::meeting("20260310-090000"), store), "Show Notes in File Manager");
    EXPECT_EQ(workspace.revealed.value(1), folder.data.runsDir("chat") + "/20260310-090000");

    const TeamMenu ann = actions(ChatID::dm("20260308-090000"), store);
    choose(ann, "Edit Ann…");
    // Editing goes by the person's id, "ann", not by the name in the title, and reuses the pane
    // for a new agent.
    EXPECT_EQ(state.editingPerson(), "ann");
    EXPECT_EQ(state.pane(), TeamChatState::Pane::newAgent);

    const TeamMenu mirel = actions(ChatID::mirel(), store);
    choose(mirel, "New Chat");
    EXPECT_TRUE(state.freshMirel());
    EXPECT_EQ(state.pane(), TeamChatState::Pane::thread);
    choose(mirel, "Show Files in File Manager");
    EXPECT_EQ(workspace.revealed.value(2), store.home() + "/chat");

    // A copy from before the renaming: `mirel` was built with this name in its titles, so its
    // entry is found by it each time.
    const QString name = Mirel::name();
    alerts.answerWith(1);  // Cancel
    alerts.type("Nova");
    choose(mirel, "Rename " + name + "…");
    EXPECT_EQ(Mirel::name(), name);
    // Button 0 is "Rename". The answer stays set for both tries that follow; only the typed text
    // changes.
    alerts.answerWith(0);
    // Blanks alone count as no name and leave the old one, while "  Nova " below is trimmed to
    // "Nova".
    alerts.type("   ");
    choose(mirel, "Rename " + name + "…");
    EXPECT_EQ(Mirel::name(), name);
    alerts.type("  Nova ");
    choose(mirel, "Rename " + name + "…");
    EXPECT_EQ(Mirel::name(), "Nova");
    ASSERT_FALSE(alerts.questions().isEmpty());
    // The first question is the cancelled one, so it shows the title and the prefilled text before
    // any change.
    EXPECT_EQ(alerts.questions().first().message, "Rename " + name);
    EXPECT_EQ(alerts.questions().first().text, name);
    EXPECT_EQ(alerts.questions().first().buttons, (QStringList{"Rename", "Cancel"}));
}
