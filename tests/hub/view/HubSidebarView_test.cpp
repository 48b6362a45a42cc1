// The sidebar's rows drawn offscreen in both appearances: an archived mission
// dimmed with its caption, a working one, unread places.
#include "app/Appearance.h"
#include "hub/HubSidebar.h"
#include "hub/HubState.h"
#include "hub/view/HubSidebarView.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Builds the sidebar over a folder of missions and runs and reads its rows back from the list
// items, which carry a HubSidebar::Row under Qt::UserRole + 1. The first test checks captions and
// flags, then draws the rows under both palettes. The second spies on the list's model to see
// which rows a selection, a tick and a new run touch. Both hold the clock at noon, since the
// captions tell times relative to now.
TEST(HubSidebarView, MissionRowsCarryTheirStateInBothAppearances)
{
    // The captions count back from here: the pull at 11:55 reads as 5 minutes ago, the chat at
    // 11:50 as 10.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-115000-a", "Hi");
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"schedule", QJsonObject{{"everyHours", 4}}}});
    data.run("mission-news", "20260310-115500-p").report("pull");
    data.mission("mission-old", QJsonObject{{"title", "Old"}});
    data.agentFile("mission-old", "archived", {}).agentFile("mission-old", "done", {});
    data.mission("mission-busy", QJsonObject{{"title", "Busy"}});
    data.chatRun("mission-busy", "20260310-115900-w", "Go", "working", QString("pull"));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setStatus("all");
    HubSidebarView view(data.store(), state, People::shared());

    QMap<QString, HubSidebar::Row> rows;
    for (int i = 0; i < view.list()->count(); ++i) {
        const QVariant v = view.list()->item(i)->data(Qt::UserRole + 1);
        // Items that carry no Row are passed over. The map is keyed by title, so the missions
        // above need titles that differ.
        if (v.canConvert<HubSidebar::Row>()) rows.insert(v.value<HubSidebar::Row>().title, v.value<HubSidebar::Row>());
    }
    // Checked first because QMap's operator[] makes a default Row for a missing title, and the
    // checks below would then judge that.
    ASSERT_TRUE(rows.contains("Old") && rows.contains("News") && rows.contains("Busy"));
    EXPECT_EQ(rows["Old"].detail, "archived");
    EXPECT_TRUE(rows["Old"].dimmed);
    EXPECT_EQ(rows["News"].detail, "pulled 5 minutes ago · every 4 hours");
    EXPECT_TRUE(rows["News"].strong);  // its report is not yet seen
    EXPECT_TRUE(rows["Busy"].working);
    EXPECT_EQ(rows["On this computer"].detail, "latest 10 minutes ago · 1");
    EXPECT_TRUE(rows["On this computer"].unread);

    Render::save(Render::grab(&view, {300, 560}), "sidebar-light");
    // The palette belongs to the whole application, so light is put back at the end for the tests
    // that follow.
    QApplication::setPalette(Appearance::palette(true));
    HubSidebarView dark(data.store(), state, People::shared());
    Render::save(Render::grab(&dark, {300, 560}), "sidebar-dark");
    QApplication::setPalette(Appearance::palette(false));
}

// A hundred missions: a new selection works out no row, a run of one mission
// sets that row alone, and a tick that changes no text sets none.
TEST(HubSidebarView, ARefreshTouchesOnlyTheRowsThatChanged)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
    // The folder name is padded to three digits and the title is not: 7 gives mission-007 titled
    // M7.
    for (int i = 0; i < 100; ++i) data.mission(QString("mission-%1").arg(i, 3, 10, QChar('0')), QJsonObject{{"title", QString("M%1").arg(i)}});
    data.run("mission-007", "20260310-115500-p").report("pull").seen();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    HubSidebarView view(data.store(), state, People::shared());
    ASSERT_GE(view.list()->count(), 102);
    auto rowOf = [&view](const QString& title) {
        for (int i = 0; i < view.list()->count(); ++i)
            if (view.list()->item(i)->data(Qt::UserRole + 1).value<HubSidebar::Row>().title == title) return i;
        return -1;
    };
    // Both spies start after the view is built, so its first filling is not counted.
    QSignalSpy changed(view.list()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(view.list()->model(), &QAbstractItemModel::rowsRemoved);
    const int read = view.rowsRead();

    state.setSelection(HubSelection::mission("mission-042"));
    EXPECT_EQ(view.rowsRead(), read) << "the rows do not depend on the selection";
    EXPECT_EQ(view.list()->currentRow(), rowOf("M42"));
    EXPECT_EQ(changed.size(), 0);

    // The clock has not moved, so the caption of mission-007 comes out the same and no item may be
    // written.
    state.raiseTick();
    EXPECT_EQ(changed.size(), 0) << "no text changed";

    data.run("mission-042", "20260310-120000-p").report("pull");
    data.store();
    ASSERT_FALSE(changed.isEmpty());
    // Each signal names a first and a last index; both must be M42's row, so a range that takes in
    // a neighbour fails too.
    for (const QList<QVariant>& c : changed) {
        EXPECT_EQ(c.at(0).toModelIndex().row(), rowOf("M42"));
        EXPECT_EQ(c.at(1).toModelIndex().row(), rowOf("M42"));
    }
    // The run is stamped 12:00:00, the very time the clock holds, hence "now".
    EXPECT_EQ(view.list()->item(rowOf("M42"))->toolTip(), "pulled now");
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(view.list()->currentRow(), rowOf("M42")) << "the selection stays";
}
