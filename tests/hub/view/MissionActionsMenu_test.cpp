// The mission menu of the hub's sidebar: its status entry opens the status
// sheet of that mission (through the navigation), which writes the mission's marker.
#include "app/Navigation.h"
#include "base/Files.h"
#include "hub/HubState.h"
#include "hub/view/MissionActionsMenu.h"
#include "profiles/view/StatusSheet.h"
#include "shell/ShellNavigation.h"
#include "support/FakeClock.h"
#include "teamchat/ChatData.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Opens the status sheet from the mission menu's entry and follows the choice into the mission's
// "done" file. Each case fills a fresh menu, triggers the entry, finds the sheet among the visible
// top-level windows, sets a date and saves. A hidden sheet does not count as shown, so the same
// search also tells when it has closed.
StatusSheet* shownSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto* sheet = w->findChild<StatusSheet*>()) return sheet;
    return nullptr;
}

}  // namespace

TEST(MissionActionsMenu, TheStatusEntryOpensTheMissionsStatusSheet)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    data.mission("mission-away", QJsonObject{{"title", "Away"}}).agentFile("mission-away", "done", "vacation\n");
    AgentStore& store = data.store();
    // The entry reaches the sheet through the installed navigation, so this comes before the first
    // trigger and is taken out again at the end.
    Navigation::install(std::make_unique<ShellNavigation>());
    // The sheet starts picked only where a marker exists. The date is set with 15:00, but the file
    // holds the start of that day.
    const struct { const char* agent; const char* entry; bool picked; const char* written; } cases[] = {
        {"mission-news", "Set a Status…", false, "vacation until 2026-03-20T00:00:00\n"},
        {"mission-away", "Edit Status…", true, "vacation until 2026-03-20T00:00:00\n"},
    };
    for (const auto& c : cases) {
        QMenu menu;
        MissionActionsMenu::fill(&menu, *store.views().agentNamed(c.agent), store, AgentWindows::state(), false);
        QAction* entry = menu.findChild<QAction*>(c.entry);
        ASSERT_TRUE(entry) << c.agent;
        entry->trigger();
        StatusSheet* sheet = shownSheet();
        ASSERT_TRUE(sheet) << c.agent;
        EXPECT_EQ(sheet->model().picked(), c.picked) << c.agent;
        sheet->model().setPicked(true);
        sheet->model().setLength(StatusSheetModel::Length::date);
        sheet->model().setDate(QDateTime(QDate(2026, 3, 20), QTime(15, 0)));
        sheet->saveButton()->click();
        EXPECT_EQ(Files::read(data.agentDir(c.agent) + "/done"), QByteArray(c.written)) << c.agent;
        // The next case must not find this sheet still open.
        EXPECT_TRUE(QTest::qWaitFor([] { return !shownSheet(); }, 5000)) << c.agent;
    }
    Navigation::install(nullptr);
}
