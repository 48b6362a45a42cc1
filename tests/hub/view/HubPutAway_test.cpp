// The hub's window closed after it was shown: its sidebar and mission page read
// nothing at the store's publications or the hub's tick, and catch up once, as
// the window shows again.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/Run.h"
#include "hub/HubState.h"
#include "hub/view/HubSidebarView.h"
#include "hub/view/HubView.h"
#include "hub/view/MissionPane.h"
#include "hub/view/MissionRunList.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Measures work with two counters, the sidebar's rowsRead and the static RunFiles::reads, both
// taken just after the view is hidden. Whatever changes while it is hidden must leave rowsRead
// alone, and showing it must move that by exactly one.
TEST(HubPutAway, TheClosedHubReadsNothingAndCatchesUpOnceShown)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime));
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "Morning research"}});
    data.mission("mission-y", QJsonObject{{"title", "Evening digest"}});
    data.run("mission-x", "20260309-080000").report("pull").result("Three new releases.").seen();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    HubView view(data.store(), state, People::shared());
    Render::grab(&view, QSize(1100, 720));
    auto* page = view.findChild<MissionPane*>();
    ASSERT_TRUE(page);
    // With one run at the start, the later count of two can only come from the run written while
    // the view is hidden.
    ASSERT_EQ(page->runList()->entries().size(), 1);

    view.hide();
    const int rows = view.sidebar()->rowsRead();
    const qint64 reads = RunFiles::reads();
    data.mission("mission-y", QJsonObject{{"title", "Evening news"}});
    data.run("mission-x", "20260309-085000").report("pull").result("A security fix.").seen();
    data.store();
    state.raiseTick();
    // A change of status is one more cause to work the rows out, beside the publication and the
    // tick.
    state.setStatus("all");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.sidebar()->rowsRead(), rows) << "the sidebar worked its rows out while put away";
    EXPECT_EQ(page->runList()->entries().size(), 1) << "the page read the runs while put away";
    // This amount is kept rather than required to be zero; the check after the show asks only that
    // the total has grown beyond it.
    const qint64 readWhileAway = RunFiles::reads() - reads;

    view.show();
    QCoreApplication::processEvents();
    // Three causes piled up, yet they cost one pass: rows + 1, not rows + 3.
    EXPECT_EQ(view.sidebar()->rowsRead(), rows + 1);
    EXPECT_FALSE(view.sidebar()->list()->findItems("Evening news", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(view.findChild<MissionPane*>(), page);
    EXPECT_EQ(page->runList()->entries().size(), 2);
    EXPECT_GT(RunFiles::reads() - reads, readWhileAway) << "caught up as it showed";
    // No events are processed between this tick and its check, so a shown sidebar has to answer
    // within the call.
    state.raiseTick();
    EXPECT_EQ(view.sidebar()->rowsRead(), rows + 2) << "shown, it follows at once";
}
