/*
 * Pins two rules for agent folders on disk: a name becomes a path only when it names an entry
 * directly inside its folder, and a move succeeds only when nothing exists at the destination. The
 * moves run on real folders made through DataFolder.
 */
#include "agents/AgentFolders.h"
#include "base/Files.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AgentFolders, EntryNamesStayInTheirFolder)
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

TEST(AgentFolders, MoveEntryNeverReplaces)
{
    DataFolder data;
    data.agentFile("a", "x", "1").agentFile("b", "y", "2").agentFile("c", "z", "3");
    QDir().mkpath(data.agentDir("empty"));
    int error = 0;
    EXPECT_FALSE(AgentFolders::moveEntry(data.agentDir("a"), data.agentDir("b"), &error));
    EXPECT_EQ(error, EEXIST);
    // A bare rename(2) lets a folder take the place of an empty one, so the refusal needs more
    // than that call's own checks.
    EXPECT_FALSE(AgentFolders::moveEntry(data.agentDir("a"), data.agentDir("empty"), &error));  // rename(2) would
    // The refused move must leave b's content as it was.
    EXPECT_EQ(Files::read(data.agentDir("b") + "/y"), "2");
    EXPECT_TRUE(AgentFolders::moveEntry(data.agentDir("c"), data.agentDir("d")));
    EXPECT_EQ(Files::read(data.agentDir("d") + "/z"), "3");
}
