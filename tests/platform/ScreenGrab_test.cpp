/*
 * Checks three native pieces against real surroundings: the region grab on a private X display,
 * the lookup of the shipped resources folder, and the playing of a named sound. The picture tests
 * point DISPLAY at the private server, start a grab and turn the event loop until the callback has
 * filled a local optional; only then do they read the PNG. They skip when maim is not installed,
 * while the start-failure test hides it on purpose.
 */
#include "platform/AppInfo.h"
#include "platform/ScreenGrab.h"
#include "platform/Sounds.h"

#include "support/TestPaths.h"
#include "support/FakeWavPlayer.h"
#include "support/ScopedEnv.h"
#include "support/XShot.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kGrabWait = 20000;  // a bound on events; nothing here waits for time to pass

}  // namespace

TEST(ScreenGrab, ARegionBecomesAPngOfItsSize)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "640x480x24");
    if (QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty()) GTEST_SKIP() << "no maim";
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grab.png"));
    std::optional<ScreenGrab::Result> result;
    ScreenGrab::makeNative()->grab(QRect(10, 20, 200, 100), file, [&](const ScreenGrab::Result& r) { result = r; });
    // A timeout has to stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kGrabWait));
    EXPECT_TRUE(result->ok()) << result->error.toStdString();
    const QImage image(file, "PNG");
    EXPECT_EQ(image.size(), QSize(200, 100));
}

// The pointer sits where a drag ended or in the middle of a drawn outline: the
// picture holds what is on the screen there, not the pointer.
TEST(ScreenGrab, ARegionIsTakenWithoutThePointer)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "640x480x24");
    if (QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty()) GTEST_SKIP() << "no maim";
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    const QRect region(40, 30, 120, 90);
    // QRect counts its last column and row as inside, so the centre is (99, 74): (40 + 159) / 2
    // and (30 + 119) / 2, rounded down. The pointer must be there before the grab starts.
    ASSERT_TRUE(XShot::movePointer(server.display(), region.center()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grab.png"));
    std::optional<ScreenGrab::Result> result;
    ScreenGrab::makeNative()->grab(region, file, [&](const ScreenGrab::Result& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kGrabWait));
    ASSERT_TRUE(result->ok()) << result->error.toStdString();
    const QImage taken = QImage(file, "PNG").convertToFormat(QImage::Format_RGB32);
    const auto screen = XShot::screen(server.display(), region);
    ASSERT_TRUE(screen.has_value());
    // Equal sizes are a precondition of the loop, which uses one pair of coordinates for both
    // images.
    ASSERT_EQ(taken.size(), screen->size());
    int differ = 0;
    // Adds one for each pixel whose colour differs, at most 120 * 90 = 10800. The mask drops the
    // alpha byte, which says nothing about colour.
    for (int y = 0; y < taken.height(); ++y)
        for (int x = 0; x < taken.width(); ++x) differ += (taken.pixel(x, y) & 0xFFFFFF) != (screen->pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0) << "pixels of the pointer in the picture";
}

TEST(ScreenGrab, WithoutTheGrabbingProgramTheStartFailureIsReported)
{
    QTemporaryDir empty;
    // With an empty folder as the whole PATH no program can be found by name, whatever the machine
    // has installed.
    ScopedEnv path("PATH", empty.path().toUtf8());
    std::optional<ScreenGrab::Result> result;
    ScreenGrab::makeNative()->grab(QRect(0, 0, 10, 10), empty.filePath(QStringLiteral("x.png")),
                                   [&](const ScreenGrab::Result& r) { result = r; });
    EXPECT_FALSE(result.has_value());  // never before the call returns
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kGrabWait));
    EXPECT_FALSE(result->started);
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(result->error, "maim not found");
    EXPECT_FALSE(QFileInfo::exists(empty.filePath(QStringLiteral("x.png"))));
}

TEST(Resources, TheBuildTreeHoldsTheShippedFolderBesideTheProgram)
{
    // The program's folder in the build tree, and this test's, find the same folder.
    const QString beside = QFileInfo(VESK_APP_PATH).absolutePath() + QStringLiteral("/share/vesk");
    EXPECT_TRUE(QFileInfo(beside + QStringLiteral("/sounds/Pop.wav")).isFile());
    EXPECT_FALSE(QFileInfo::exists(beside + QStringLiteral("/info.json")));
    const auto found = AppInfo::resourcesFolder();
    ASSERT_TRUE(found.has_value());
    // Canonical paths resolve links and dots, so two spellings of one folder compare equal.
    EXPECT_EQ(QFileInfo(*found).canonicalFilePath(), QFileInfo(beside).canonicalFilePath());

    // A path given in the info wins over the lookup and comes back as written.
    AppInfo::setForTesting(QJsonObject{{"VeskResourcesPath", "/elsewhere/share/vesk"}});
    EXPECT_EQ(AppInfo::resourcesFolder(), "/elsewhere/share/vesk");
    // The info was set through a static call, so it would otherwise outlast this test.
    AppInfo::setForTesting(std::nullopt);
}

TEST(Sounds, PopPlaysTheShippedWaveAndAnUnknownNameNothing)
{
    FakeWavPlayer player;
    const auto sounds = Sounds::makeNative();
    EXPECT_TRUE(sounds->play(QStringLiteral("Pop")));
    ASSERT_EQ(player.started.size(), 1);
    EXPECT_TRUE(player.started.first().endsWith(QLatin1String("share/vesk/sounds/Pop.wav")));
    EXPECT_TRUE(player.audio.first().startsWith("RIFF"));
    EXPECT_FALSE(sounds->play(QStringLiteral("Nope")));
    // Still the one start from Pop: the refused name reached no player.
    EXPECT_EQ(player.started.size(), 1);
}
