/*
 * Checks the life of a removed agent's folder: moved into the trash folder, listed there, brought
 * back, or sent on to the system trash. Shelf gives a test its own data folder with a
 * RecentlyDeleted over it, and counts the two ways it reports: the refresh callback and the
 * changed signal. Trashing writes the time of removal into a file named shelved, the listing reads
 * its dates from there, and restoring takes the file away again. The counts matter as much as the
 * files, since a refused or failed move must report nothing.
 */
#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "agents/MarkerTime.h"
#include "agents/RecentlyDeleted.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// In milliseconds; as seconds this is 1767323045.25, the text the shelved file is expected to
// hold.
const QDateTime t1 = QDateTime::fromMSecsSinceEpoch(1767323045250, Qt::UTC);

// The order of the members matters: deleted is built from data and its callback raises refreshes,
// while the spy needs deleted to exist already. The callback holds a pointer to this object, so a
// Shelf must stay where it was built.
struct Shelf {
    DataFolder data;
    int refreshes = 0;
    RecentlyDeleted deleted{data.agents(), [this] { ++refreshes; }};
    QSignalSpy changed{&deleted, &RecentlyDeleted::changed};

    QString trashed(const QString& name) const { return deleted.trashDir() + "/" + name; }
    // An unreadable file gives "<missing>", so it cannot be mistaken for an empty one and shows up
    // plainly in a failed comparison.
    QByteArray bytes(const QString& path) const { return Files::read(path).value_or("<missing>"); }
};

// The default icon and kind differ from newspaper and orbit, which the listing uses when it finds
// none, so a test can tell values that were read from values that were filled in.
QJsonObject mission(const QString& title, const QString& icon = "star", const QString& kind = "watch")
{
    return {{"title", title}, {"brief", "b"}, {"sources", QJsonObject{}}, {"icon", icon}, {"kind", kind}};
}

}  // namespace

TEST(RecentlyDeleted, TrashingTwiceGivesTheSecondATimeSuffix)
{
    Shelf s;
    FakeClock clock(t1);
    s.data.mission("mission-news", mission("News")).agentFile("mission-news", "archived", "1767000000.0");
    s.deleted.trash(s.data.record("mission-news"));
    EXPECT_FALSE(QFile::exists(s.data.agentDir("mission-news")));
    EXPECT_EQ(s.bytes(s.trashed("mission-news") + "/shelved"), "1767323045.25");
    EXPECT_FALSE(QFile::exists(s.trashed("mission-news") + "/archived"));  // comes back unarchived

    s.data.mission("mission-news", mission("News again"));
    // 90 seconds on, the time is 1767323135.25. The folder's suffix uses whole seconds, giving
    // mission-news-1767323135, while the shelved file keeps the fraction.
    clock.advance(90);
    s.deleted.trash(s.data.record("mission-news"));
    const QString second = "mission-news-" + QString::number(t1.toSecsSinceEpoch() + 90);
    EXPECT_EQ(s.bytes(s.trashed(second) + "/shelved"), "1767323135.25");
    // Twice within one second the name still stays free.
    s.data.mission("mission-news", mission("News a third time"));
    // The clock has not moved since the last removal, so both the plain name and the one with the
    // time are taken and "-2" is added.
    s.deleted.trash(s.data.record("mission-news"));
    EXPECT_TRUE(QFileInfo(s.trashed(second + "-2") + "/mission.json").isFile());

    EXPECT_EQ(s.refreshes, 3);
    EXPECT_EQ(s.changed.count(), 3);
    const QList<Shelved> listed = RecentlyDeleted::shelved(s.deleted.trashDir());
    ASSERT_EQ(listed.size(), 3);
    // The first removal is the oldest and so comes last. Its title shows that the two later ones
    // did not overwrite it.
    EXPECT_EQ(listed[2], (Shelved{"mission-news", "News", "star", "watch", t1}));
    // Equal times, so the date alone cannot order these two; the expected order puts the name
    // without "-2" first.
    EXPECT_EQ(listed[0].date, listed[1].date);
    EXPECT_EQ(QStringList({listed[0].title, listed[1].title}), QStringList({"News again", "News a third time"}));
}

TEST(RecentlyDeleted, MoveThatFailsIsLoggedAndNotRefreshed)
{
    Shelf s;
    EngineRoot root;
    // This agent lies under the engine's root. The data folder that RecentlyDeleted was given
    // holds nothing by that name, so the move has to fail.
    root.addAgent("mission-builtin", "# Built in\n");
    Agent builtIn;
    builtIn.name = "mission-builtin";
    builtIn.dir = root.path() + "/agents/mission-builtin";
    s.deleted.trash(builtIn);
    EXPECT_TRUE(QFileInfo(builtIn.dir + "/persona.md").isFile());  // never ours to move
    EXPECT_TRUE(TestHome::readLog().contains(" mission: couldn't move mission-builtin: No such file or directory\n"))
        << TestHome::readLog().toStdString();
    EXPECT_EQ(s.refreshes, 0);
    EXPECT_EQ(s.changed.count(), 0);
}

TEST(RecentlyDeleted, RestoreBringsItBackWithoutItsTime)
{
    Shelf s;
    FakeClock clock(t1);
    // The done file shows that an agent's other files travel to the trash and back unchanged.
    s.data.mission("mission-news", mission("News")).agentFile("mission-news", "done", "paused\n");
    s.deleted.trash(s.data.record("mission-news"));
    s.deleted.restore("mission-news", s.deleted.trashDir());
    EXPECT_TRUE(QFileInfo(s.data.agentDir("mission-news") + "/mission.json").isFile());
    EXPECT_FALSE(QFile::exists(s.data.agentDir("mission-news") + "/shelved"));
    EXPECT_EQ(s.bytes(s.data.agentDir("mission-news") + "/done"), "paused\n");
    EXPECT_TRUE(RecentlyDeleted::shelved(s.deleted.trashDir()).isEmpty());
    // One for the trashing and one for the restoring.
    EXPECT_EQ(s.refreshes, 2);
    EXPECT_EQ(s.changed.count(), 2);
}

TEST(RecentlyDeleted, RestoreIsRefusedOverAnExistingFolder)
{
    Shelf s;
    // The two missions differ in their titles, so a folder overwritten in either direction would
    // show in the bytes below.
    const QByteArray shelvedBytes = Json::write(mission("Old news")), homeBytes = Json::write(mission("New news"));
    // Placed in the trash by hand rather than through trash(), which keeps both counts at zero
    // until the restore.
    s.data.agentFile("_trash/mission-news", "mission.json", shelvedBytes).agentFile("_trash/mission-news", "shelved", "1.0");
    s.data.missionBytes("mission-news", homeBytes);
    s.deleted.restore("mission-news", s.deleted.trashDir());
    EXPECT_TRUE(TestHome::readLog().contains(" mission: mission-news already exists; not restoring over it\n"));
    EXPECT_EQ(s.bytes(s.trashed("mission-news") + "/mission.json"), shelvedBytes);
    EXPECT_EQ(s.bytes(s.trashed("mission-news") + "/shelved"), "1.0");
    EXPECT_EQ(s.bytes(s.data.agentDir("mission-news") + "/mission.json"), homeBytes);
    EXPECT_EQ(s.refreshes, 0);
    EXPECT_EQ(s.changed.count(), 0);
}

TEST(RecentlyDeleted, ListingNewestFirst)
{
    Shelf s;
    // Each folder tests one rule. The folder notes is passed over for its name although it has a
    // mission file; mission-b has no mission file, and its time is wrapped in white space;
    // mission-c has no time; mission-d has a title that is no text and a time that is no number.
    s.data.agentFile("_trash/notes", "mission.json", Json::write(mission("Not a mission folder")))
        .agentFile("_trash/mission-a", "mission.json", Json::write(mission("A")))
        .agentFile("_trash/mission-a", "shelved", "1767323045.25")
        .agentFile("_trash/mission-b", "shelved", " 1767400000\n")
        .agentFile("_trash/mission-c", "mission.json", Json::write(mission("C", "bolt", "orbit")))
        .agentFile("_trash/mission-d", "mission.json", "{\"title\": 3}")
        .agentFile("_trash/mission-d", "shelved", "yesterday");
    const QDateTime b = QDateTime::fromSecsSinceEpoch(1767400000, Qt::UTC);
    // Dated entries come first, newest to oldest, then those without a date. Where no title can be
    // read the folder's name takes its place, and a damaged entry is still listed, so it can still
    // be restored or deleted.
    EXPECT_EQ(RecentlyDeleted::shelved(s.deleted.trashDir()),
              QList<Shelved>({{"mission-b", "mission-b", "newspaper", "orbit", b},
                              {"mission-a", "A", "star", "watch", t1},
                              {"mission-c", "C", "bolt", "orbit", std::nullopt},
                              {"mission-d", "mission-d", "newspaper", "orbit", std::nullopt}}));
    // A folder that does not exist lists as empty; no trash has to be made beforehand.
    EXPECT_TRUE(RecentlyDeleted::shelved(s.data.path() + "/nowhere").isEmpty());
}

TEST(RecentlyDeleted, DeleteNowSendsToTheSystemTrash)
{
    Shelf s;
    s.data.agentFile("_trash/mission-news", "mission.json", Json::write(mission("News")));
    s.deleted.deleteNow("mission-news");
    EXPECT_FALSE(QFile::exists(s.trashed("mission-news")));
    EXPECT_TRUE(QFileInfo(QDir::homePath() + "/.local/share/Trash/files/mission-news/mission.json").isFile());
    // Trashing and restoring report in both ways. Here the agents folder itself is untouched, so
    // changed is emitted without a refresh.
    EXPECT_EQ(s.refreshes, 0);
    EXPECT_EQ(s.changed.count(), 1);
}

TEST(RecentlyDeleted, NamesStayInsideTheirFolders)
{
    Shelf s;
    QStringList sent;
    // The third argument takes the place of the system trash. It records what it is handed and
    // claims success, so a path let through by mistake would appear in sent.
    RecentlyDeleted deleted(s.data.agents(), {}, [&](const QString& path) {
        sent << path;
        return true;
    });
    s.data.mission("mission-news", mission("News"));
    // Joined to the trash folder, ".." would be the agents folder itself, with every live agent in
    // it. Such names must be stopped before any path is used.
    for (const QString name : {"", "..", "../agents", "_trash/../mission-news"}) {
        deleted.deleteNow(name);
        deleted.restore(name, deleted.trashDir());
    }
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(QFileInfo(s.data.agentDir("mission-news") + "/mission.json").isFile());
}

// The store's own face: its operations reach the folders of its data folder.
TEST(RecentlyDeleted, StoreForwards)
{
    EngineRoot root;
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-news", mission("News"));
    // Opened on the same folder as data, so what the store moves can be checked through data's
    // paths.
    AgentStore store(TestHome::dataFolder(), root.path());
    QSignalSpy changed(&store, &AgentStore::shelvedChanged);
    store.recentlyDeleted().trash(data.record("mission-news"));
    EXPECT_EQ(store.recentlyDeleted().trashDir(), data.agents() + "/_trash");
    ASSERT_EQ(RecentlyDeleted::shelved(store.recentlyDeleted().trashDir()).size(), 1);
    // The store passes the changed signal on as its own shelvedChanged, once per operation.
    EXPECT_EQ(changed.count(), 1);
    store.recentlyDeleted().restore("mission-news", store.recentlyDeleted().trashDir());
    EXPECT_TRUE(QFileInfo(data.agentDir("mission-news") + "/mission.json").isFile());
    EXPECT_EQ(changed.count(), 2);
    // The same data folder also holds teams.json, which editionFile() has to name. The objective
    // is stored inside an object under the team's name.
    TeamsFile::setObjective(TeamsFile::editionFile(), "Research", "Watch competitors");
    EXPECT_EQ(Files::read(TestHome::dataFolder() + "/teams.json"),
              Json::write(QJsonObject{{"Research", QJsonObject{{"objective", "Watch competitors"}}}}));
}
