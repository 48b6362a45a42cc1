/*
 * Checks moving folders, both into the desktop trash and from one name to another, against real
 * directories. SystemTrash::send is judged by what it leaves under the home trash: the content in
 * "files" and a matching record in "info". The AgentFolders tests cover the guards on names and
 * destinations, so that a move neither leaves its parent folder nor overwrites another entry.
 */
#include "agents/AgentFolders.h"
#include "agents/SystemTrash.h"
#include "base/Files.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

TEST(SystemTrash, FoldersGoToTheHomeTrashWithWhereTheyCameFrom)
{
    // Supplies the DeletionDate expected below, which is written to the second.
    FakeClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    DataFolder data;
    const QString trash = QDir::homePath() + "/.local/share/Trash";
    data.agentFile("runs/2026 01", "input.md", "Hello");
    const QString folder = data.agentDir("runs/2026 01");

    ASSERT_TRUE(SystemTrash::send(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(Files::read(trash + "/files/2026 01/input.md"), "Hello");
    // Slashes are exempt from encoding so the path keeps its structure, while the space in "2026
    // 01" becomes %20.
    const QByteArray encoded = QUrl::toPercentEncoding(folder, "/");
    EXPECT_TRUE(encoded.contains("2026%2001"));
    EXPECT_EQ(Files::read(trash + "/info/2026 01.trashinfo"),
              "[Trash Info]\nPath=" + encoded + "\nDeletionDate=2026-03-04T05:06:07\n");

    // A second one of the same name is numbered, not put over the first.
    data.agentFile("runs/2026 01", "input.md", "Again");
    ASSERT_TRUE(SystemTrash::send(folder));
    // The number must be the same in "files" and "info", because the shared name is what ties a
    // trashed folder to its record.
    EXPECT_EQ(Files::read(trash + "/files/2026 01 2/input.md"), "Again");
    EXPECT_TRUE(QFileInfo(trash + "/info/2026 01 2.trashinfo").isFile());
    EXPECT_EQ(QFileInfo(trash).permissions() & QFileDevice::ReadOther, 0);

    EXPECT_FALSE(SystemTrash::send(folder));  // gone already
}

// A name must be a single path component. Spaces are fine, but an empty name, the dot names and
// anything with a slash give no path.
TEST(SystemTrash, EntryNamesStayInTheirFolder)
{
    const QString folder = QDir::homePath() + "/agents";
    struct Case { QString name; std::optional<QString> path; } cases[] = {
        {"mission-news", folder + "/mission-news"},
        {"mission news 2", folder + "/mission news 2"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"a/b", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AgentFolders::entry(folder, c.name), c.path) << c.name.toStdString();
}

TEST(SystemTrash, MoveEntryNeverReplaces)
{
    DataFolder data;
    data.agentFile("a", "x", "1").agentFile("b", "y", "2").agentFile("c", "z", "3");
    QDir().mkpath(data.agentDir("empty"));
    int error = 0;
    EXPECT_FALSE(AgentFolders::moveEntry(data.agentDir("a"), data.agentDir("b"), &error));
    EXPECT_EQ(error, EEXIST);
    // An empty folder as the target is the telling case: a plain rename would silently replace it,
    // so a check for content is not enough.
    EXPECT_FALSE(AgentFolders::moveEntry(data.agentDir("a"), data.agentDir("empty"), &error));  // rename(2) would
    EXPECT_EQ(Files::read(data.agentDir("b") + "/y"), "2");
    // The error pointer may be left out.
    EXPECT_TRUE(AgentFolders::moveEntry(data.agentDir("c"), data.agentDir("d")));
    EXPECT_EQ(Files::read(data.agentDir("d") + "/z"), "3");
}
