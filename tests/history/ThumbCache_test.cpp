// Thumbnails of picture files: made at three times the tile's size, kept per
// size, failures tried again; the tile shows them and opens the file.
#include "base/Files.h"
#include "history/ThumbCache.h"
#include "history/view/Thumb.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QString picture(const QString& name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = TestHome::path() + "/" + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

}  // namespace

TEST(ThumbCache, EachTileSizeHasItsOwnThumbnail)
{
    ThumbCache::clearForTesting();
    const QString path = picture("wide.png", {1000, 600}, Qt::red);
    EXPECT_EQ(Thumb::pixels(100), 300);
    EXPECT_EQ(Thumb::pixels(160), 480);
    EXPECT_EQ(ThumbCache::key(path, 300.7), path + "#300");

    EXPECT_EQ(ThumbCache::cached(path, Thumb::pixels(100)), std::nullopt);
    const auto small = ThumbCache::thumb(path, Thumb::pixels(100));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(300, 180));
    const auto large = ThumbCache::thumb(path, Thumb::pixels(160));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), QSize(480, 288));
    QStringList keys = ThumbCache::keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({path + "#300", path + "#480"}));
    // A picture smaller than asked keeps its size.
    const QString tiny = picture("tiny.png", {40, 20}, Qt::blue);
    EXPECT_EQ(ThumbCache::thumb(tiny, 300)->size(), QSize(40, 20));
}

TEST(ThumbCache, WhatIsNoPictureIsTriedAgain)
{
    ThumbCache::clearForTesting();
    const QString path = TestHome::path() + "/later.png";
    EXPECT_EQ(ThumbCache::thumb(path, 300), std::nullopt);
    ASSERT_TRUE(Files::writeAtomic(TestHome::path() + "/notes.png", "not a picture"));
    EXPECT_EQ(ThumbCache::thumb(TestHome::path() + "/notes.png", 300), std::nullopt);
    EXPECT_TRUE(ThumbCache::keys().isEmpty());
    picture("later.png", {600, 600}, Qt::green);
    ASSERT_TRUE(ThumbCache::thumb(path, 300));
    EXPECT_EQ(ThumbCache::keys(), QStringList{path + "#300"});
}

TEST(ThumbCache, TheTileShowsThePictureOpensItAndTaps)
{
    ThumbCache::clearForTesting();
    FakeWorkspace workspace;
    const QString path = picture("tile.png", {800, 560}, QColor(20, 160, 60));
    int taps = 0;
    Thumb first(path, 100, [&] { ++taps; });
    EXPECT_EQ(first.size(), QSize(100, 70));
    EXPECT_EQ(first.image(), std::nullopt);
    // The grey placeholder until the worker's picture arrives.
    // Drawn before the first show, which starts the worker.
    const QImage before = first.grab().toImage();
    QSignalSpy made(&first, &Thumb::imageChanged);
    Render::grab(&first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.count() > 0; }, 30000));
    ASSERT_TRUE(first.image());
    const QImage after = Render::grab(&first);
    EXPECT_NE(before.pixelColor(50, 35), after.pixelColor(50, 35));
    EXPECT_EQ(after.pixelColor(50, 35), QColor(20, 160, 60));
    Render::save(after, "thumb");

    // A second tile of the same file shows it at once.
    Thumb second(path, 100);
    EXPECT_TRUE(second.image());

    QTest::mouseClick(&first, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(workspace.opened.isEmpty());
    QTest::mouseDClick(&second, Qt::LeftButton);
    EXPECT_EQ(workspace.opened, QStringList{path});
}

TEST(ThumbCache, APipeWhereThePictureShouldBeGivesThePlaceholderAtOnce)
{
    ThumbCache::clearForTesting();
    const QString pipe = TestHome::path() + "/shot.png";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Thumb tile(pipe, 100);
    // Watched before the first show: the answer may come while the grab runs.
    QSignalSpy made(&tile, &Thumb::imageChanged);
    const QImage placeholder = Render::grab(&tile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return made.count() > 0; }, 30000));
    EXPECT_EQ(tile.image(), std::nullopt);
    EXPECT_EQ(Render::grab(&tile).pixelColor(50, 35), placeholder.pixelColor(50, 35));
    // No worker is left waiting for a writer, so quitting does not hang.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    EXPECT_TRUE(ThumbCache::keys().isEmpty());
}
