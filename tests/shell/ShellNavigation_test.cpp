// The program's navigation: views reach other areas' windows through it.
#include "agents/AgentStore.h"
#include "app/LoggingNavigation.h"
#include "app/Navigation.h"
#include "base/Files.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/StatusSheet.h"
#include "shell/ShellNavigation.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChat.h"
#include "teamchat/view/TeamChatActions.h"

#include <QLabel>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <type_traits>

// Every entry of Navigation is pure and the shell's answers each itself: an entry it
// missed would leave it abstract, and one it took from the logging navigation would
// only write a log line.
static_assert(!std::is_abstract_v<ShellNavigation>);
static_assert(!std::is_base_of_v<LoggingNavigation, ShellNavigation>);
static_assert(std::is_abstract_v<Navigation>);

TEST(ShellNavigation, TheMissionFormAndNewMissionOpenTheHubOnTheForm)
{
    EngineRoot engine;
    DataFolder data(TestHome::dataFolder());
    data.agent("chat");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    AgentStore::shared().refresh();
    HubState& state = AgentWindows::state();
    Navigation::install(std::make_unique<ShellNavigation>());
    Navigation& go = Navigation::shared();

    go.missionForm("mission-news");
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));
    EXPECT_EQ(state.draft().title, "News");
    ASSERT_TRUE(AgentWindows::window());
    EXPECT_TRUE(AgentWindows::window()->isVisible());

    go.missionForm("chat");  // no mission: nothing changes
    go.missionForm("mission-gone");
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));

    go.newMission();
    EXPECT_EQ(state.selection(), HubSelection::editMission());
    EXPECT_EQ(state.draft().title, "");
    EXPECT_EQ(state.galleryTab(), "Blank");
    EXPECT_FALSE(TestHome::readLog().contains("not built in"));
    // Both forms appeared and loaded their plugins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(QStringList{"plugins"}) == 2; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
    Navigation::install(nullptr);
}

namespace {

// The one sheet of this kind on screen, if any.
template <typename Sheet>
Sheet* shownSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto* sheet = w->findChild<Sheet*>()) return sheet;
    return nullptr;
}

void choose(const TeamMenu& menu, const QString& title)
{
    for (const TeamMenuItem& item : menu)
        if (item.title == title && item.run) return item.run();
    ADD_FAILURE() << "no entry " << title.toStdString();
}

// Cancels the sheet and waits until its window is gone.
template <typename Sheet>
bool cancel(Sheet* sheet)
{
    QPointer<QWidget> window = sheet->window();
    sheet->cancelButton()->click();
    return QTest::qWaitFor([&] { return !window; }, 5000);
}

}  // namespace

TEST(ShellNavigation, TheChatMenusOpenTheGroupNameAndStatusSheets)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("chat", "20260303-090000", "mirel").file("group", "group-0000000a").file("group-name", "Plans\n");
    data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", "group-0000000a");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    Navigation::install(std::make_unique<ShellNavigation>());

    // The chat row's menu and the chat's own menu name the group.
    const ChatID group = ChatID::dm("group-0000000a");
    std::optional<TeamChatSummary> row;
    for (const TeamChatSummary& r : Summaries::summaries(store, state))
        if (r.id == group) row = r;
    ASSERT_TRUE(row);
    for (const TeamMenu& menu : {ChatRowMenu::make(*row, store, state), TeamChatActions::make(group, TeamWho::of(group, store), store, state)}) {
        choose(menu, "Name Group…");
        GroupNameSheet* sheet = shownSheet<GroupNameSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->nameField()->text(), "Plans");
        EXPECT_TRUE(cancel(sheet));
    }

    // A mission's chat menu sets its status.
    const ChatID mission = ChatID::mission("mission-news");
    choose(TeamChatActions::make(mission, TeamWho::of(mission, store), store, state), "Set a Status…");
    StatusSheet* status = shownSheet<StatusSheet>();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->noteLabel()->text(), StatusTarget::agentNote());
    status->vacationButton()->click();
    status->saveButton()->click();
    EXPECT_EQ(Files::read(data.agentDir("mission-news") + "/done"), QByteArray("vacation\n"));
    EXPECT_FALSE(TestHome::readLog().contains("not built in"));
    Navigation::install(nullptr);
}
