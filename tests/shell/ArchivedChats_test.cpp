#include "shell/ArchivedChats.h"
#include "shell/MissionFlag.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QFileInfo>
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

TEST(ArchivedChats, ArchivedMissionChatsArchiveTheirMissionsOnce)
{
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-a", {{"title", "A"}});
    data.mission("mission-b", {{"title", "B"}});
    data.agentFile("mission-b", "done", "paused\n");
    data.mission("mission-c", {{"title", "C"}});
    Defaults::shared().setTextList("teamchat.archived",
                                   {"mission:mission-a", "mission:mission-b", "mission:gone", "dm:mission-c", "mission-c", "mirel"});

    ArchivedChats::migrate();
    EXPECT_EQ(Files::read(data.agentDir("mission-a") + "/done"), QByteArray("archived\n"));
    // A paused mission stays paused; the others were never archived chats.
    EXPECT_EQ(Files::read(data.agentDir("mission-b") + "/done"), QByteArray("paused\n"));
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("mission-c") + "/done"));
    EXPECT_EQ(Defaults::shared().textList("teamchat.archived")->size(), 6) << "the list stays as it was";

    // Every later start finds "done" and changes nothing.
    EXPECT_EQ(ArchivedChats::migrate(AgentStore::shared(), *Defaults::shared().textList("teamchat.archived")), QStringList{});
    EXPECT_EQ(Files::read(data.agentDir("mission-b") + "/done"), QByteArray("paused\n"));
}

TEST(ArchivedChats, NoListChangesNothing)
{
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-a", {{"title", "A"}});
    Defaults::shared().setText("teamchat.archived", "mission:mission-a");  // not a list: absent
    ArchivedChats::migrate();
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("mission-a") + "/done"));
}

TEST(MissionFlag, FindsTheShelfOrAListedOrArchivedMission)
{
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-news", {{"title", "News"}});
    data.mission("mission-old", {{"title", "Old"}});
    data.agentFile("mission-old", "archived", "");
    AgentStore store(TestHome::dataFolder(), TestHome::path() + "/no-engine");

    const auto shelf = MissionFlag::find(store, "shelf");
    ASSERT_TRUE(shelf);
    EXPECT_TRUE(shelf->shelf);
    EXPECT_FALSE(shelf->agent);

    const auto news = MissionFlag::find(store, "mission-news");
    ASSERT_TRUE(news && news->agent);
    EXPECT_EQ(news->agent->name, "mission-news");
    EXPECT_FALSE(news->shelf);
    EXPECT_FALSE(news->allStatuses);

    // An archived mission: the hub's list shows every status first.
    const auto old = MissionFlag::find(store, "mission-old");
    ASSERT_TRUE(old && old->agent);
    EXPECT_EQ(old->agent->name, "mission-old");
    EXPECT_TRUE(old->allStatuses);

    // By the name the user sees too: the folder's name without "mission-", or the
    // title in any case; an unknown one is nothing.
    struct Case { const char* value; const char* found; } cases[] = {
        {"news", "mission-news"}, {"News", "mission-news"}, {"NEWS", "mission-news"}, {"old", "mission-old"},
        {"Old", "mission-old"}, {"mission-gone", nullptr}, {"Mission-news", nullptr}, {"", nullptr}, {"Trips", nullptr},
    };
    for (const Case& c : cases) {
        const auto target = MissionFlag::find(store, c.value);
        EXPECT_EQ(target && target->agent ? target->agent->name : QString(), c.found ? QString(c.found) : QString()) << c.value;
    }

    // The assistant, by her name in any case or by her folder, once she has one.
    EXPECT_FALSE(MissionFlag::find(store, Mirel::name()));
    data.agent("chat");
    AgentStore withHer(TestHome::dataFolder(), TestHome::path() + "/no-engine");
    for (const QString& value : {Mirel::name(), Mirel::name().toUpper(), QString("chat")}) {
        const auto her = MissionFlag::find(withHer, value);
        ASSERT_TRUE(her && her->agent) << value.toStdString();
        EXPECT_EQ(her->agent->name, "chat");
        EXPECT_TRUE(her->assistant);
    }
}

TEST(MissionFlag, AnUnknownMissionIsLoggedAndOpensNothing)
{
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-trips", {{"title", "Trips"}});
    AgentStore::shared();
    MissionFlag::show("Holidays");
    EXPECT_TRUE(TestHome::readLog().contains("flags: --mission: no mission named Holidays\n")) << TestHome::readLog().toStdString();
    // One list: the begin and end of two lists made one after the other are no range.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}
