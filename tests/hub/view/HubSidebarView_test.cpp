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
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HubSidebarView, MissionRowsCarryTheirStateInBothAppearances)
{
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
        if (v.canConvert<HubSidebar::Row>()) rows.insert(v.value<HubSidebar::Row>().title, v.value<HubSidebar::Row>());
    }
    ASSERT_TRUE(rows.contains("Old") && rows.contains("News") && rows.contains("Busy"));
    EXPECT_EQ(rows["Old"].detail, "archived");
    EXPECT_TRUE(rows["Old"].dimmed);
    EXPECT_EQ(rows["News"].detail, "pulled 5 minutes ago · every 4 hours");
    EXPECT_TRUE(rows["News"].strong);  // its report is not yet seen
    EXPECT_TRUE(rows["Busy"].working);
    EXPECT_EQ(rows["On this computer"].detail, "latest 10 minutes ago · 1");
    EXPECT_TRUE(rows["On this computer"].unread);

    Render::save(Render::grab(&view, {300, 560}), "sidebar-light");
    QApplication::setPalette(Appearance::palette(true));
    HubSidebarView dark(data.store(), state, People::shared());
    Render::save(Render::grab(&dark, {300, 560}), "sidebar-dark");
    QApplication::setPalette(Appearance::palette(false));
}
