// The settings, the running instances and the runs' cache follow $XDG_CONFIG_HOME
// and $XDG_CACHE_HOME; what earlier builds kept in ~/.config and in the data folder
// is still found.
#include "agents/RunCache.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "platform/Instances.h"
#include "platform/XdgFolders.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(XdgFolders, SettingsRunningAndTheRunCacheFollowTheUsersFolders)
{
    const QString home = TestHome::path();
    // An empty variable counts as unset, and the slash at the end of /cfg/ is dropped.
    struct Case { QByteArray config, cache; QString wantConfig, wantCache; } cases[] = {
        {"", "", home + "/.config", home + "/.cache"},
        {"relative/x", "relative/y", home + "/.config", home + "/.cache"},  // not absolute: not followed
        {(home + "/cfg/").toUtf8(), (home + "/cch").toUtf8(), home + "/cfg", home + "/cch"},
    };
    // The variables change between rounds with nothing reset, so the folders have to be worked out
    // from the environment on each call.
    for (const Case& c : cases) {
        qputenv("XDG_CONFIG_HOME", c.config);
        qputenv("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(XdgFolders::config(), c.wantConfig);
        EXPECT_EQ(XdgFolders::cache(), c.wantCache);
        EXPECT_EQ(Defaults::folder(), c.wantConfig + "/vesk");
        EXPECT_EQ(Instances::folder(), c.wantConfig + "/vesk/running");
        // Only the start of the name is fixed. The rest depends on the data folder, as the
        // comparisons after the loop show.
        EXPECT_TRUE(RunCache::folderFor(home + "/.vesk").startsWith(c.wantCache + "/vesk/vesk-")) << c.config.constData();
    }
    // One cache per data folder.
    EXPECT_NE(RunCache::folderFor(home + "/.vesk"), RunCache::folderFor(home + "/other/.vesk"));
    EXPECT_EQ(RunCache::folderFor(home + "/.vesk"), RunCache::folderFor(home + "/.vesk/"));
}

TEST(XdgFolders, WhatEarlierBuildsKeptInTheOldPlacesIsFound)
{
    const QString home = TestHome::path();
    // Settings written to ~/.config by a build that did not follow $XDG_CONFIG_HOME.
    const QString former = home + "/.config/vesk/dev.example.app.json";
    ASSERT_TRUE(Files::writeAtomic(former, R"({"mirel.name": {"text": "Ada"}})", Files::Private));
    // Has to run before XDG_CONFIG_HOME is set, so that the entry lands in ~/.config. The test's
    // own process id stands for an instance that is alive.
    Instances::writeEntry("dev.example.app", QCoreApplication::applicationPid(), "1.0");
    // A run cache inside the data folder.
    const QString data = home + "/.vesk";
    ASSERT_TRUE(Files::writeAtomic(data + "/cache/runs/mission-x.runs", "cached", Files::Private));

    // The variables point elsewhere only now, with the old files already in place.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/cfg"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/cch"));
    Instances::clearCache();
    {
        // The path is already the new one, while the value still comes from the former file. The
        // block ends the object's life before the next one reads, so "Bea" has to come from disk.
        Defaults d(Defaults::pathFor("dev.example.app"));
        EXPECT_EQ(d.path(), home + "/cfg/vesk/dev.example.app.json");
        EXPECT_EQ(d.text("mirel.name"), "Ada");
        d.setText("mirel.name", "Bea");
    }
    EXPECT_EQ(Defaults(Defaults::pathFor("dev.example.app")).text("mirel.name"), "Bea") << "the new file is the one kept";
    EXPECT_TRUE(Files::read(former)->contains("Ada")) << "an older build's own file is left to it";
    EXPECT_TRUE(Instances::running("dev.example.app").has_value()) << "an older build registered in ~/.config";

    // Asking for the folder is also what moves the old cache. The files of cache/runs end up
    // directly in the new folder, without the runs level.
    const QString cache = RunCache::folderFor(data);
    EXPECT_TRUE(cache.startsWith(home + "/cch/vesk/vesk-")) << cache.toStdString();
    EXPECT_EQ(Files::read(cache + "/mission-x.runs"), QByteArray("cached"));
    EXPECT_FALSE(QFileInfo::exists(data + "/cache")) << "moved out of the folder shared with the engine";
}
