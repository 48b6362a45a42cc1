// Sharing the screen: one refresh timer, thumbnails from off the main thread,
// late ones dropped, snapshots at most so wide and private, and the capture limit.
#include "calls/CallCamera.h"
#include "calls/ScreenShare.h"
#include "platform/ForeignWindows.h"
#include "platform/ScreenGrab.h"

#include "FakeCapture.h"
#include "support/ClockTimers.h"
#include "support/FakeCamera.h"
#include "support/FakeClock.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/Xvfb.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// Handed to qWaitFor as milliseconds, so a wait fails after 20 seconds and ends as soon as its
// condition holds.
constexpr int kWait = 20000;  // a bound on events; nothing here waits for time to pass

// The tests look only at the size of the picture. The fill is still needed, because a QImage made
// from a size alone holds undefined pixels.
QImage filledScreenShare(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Members are built from the top down: the timers need the clock, and the share needs the timers'
// schedule. They are destroyed the other way round, so the share goes first. The capture's
// destructor then releases held captures and waits for the thread pool while the timers and clock
// still exist.
struct Bench {
    FakeClock clock{QDateTime(QDate(2026, 11, 3), QTime(9, 0))};
    ClockTimers timers{clock};
    FakeCapture capture;
    ScreenShare share{timers.schedule()};
    // Lets every finished capture's answer reach the main thread.
    void settle(int finished)
    {
        // The number is a total since the bench was built, not since the last settle, so a test
        // passes 2, then 3, then 4. A failed assertion here returns from settle only, and the test
        // itself goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture.finished() >= finished; }, kWait));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

bool privateFile(const QString& path)
{
    // On Unix, Qt reports the owner's rights a second time as the current user's rights, so a file
    // with mode 0600 shows all four flags. Comparing for equality makes any group, other or
    // execute bit fail too.
    return QFileInfo(path).permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                             | QFileDevice::WriteUser);
}

}  // namespace

TEST(ScreenShare, StartingShowsNoThumbnailUntilTheFirstCaptureArrives)
{
    Bench b;
    // The log is not emptied for each test, so the lines already there are counted first and
    // skipped later with mid().
    const qsizetype logged = TestHome::logLines("screen share:").size();
    b.capture.setPicture(filledScreenShare(640, 400));
    // Set before the start, or the capture could finish before the checks for a missing thumbnail
    // run.
    b.capture.hold();
    b.share.start(ScreenShare::Target::display());
    EXPECT_TRUE(b.share.running());
    EXPECT_FALSE(b.share.thumbnail());
    // One waiting capture proves that the worker has been reached and is blocked, so the next
    // check covers the time during a capture and not only the time before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.capture.waiting() == 1; }, kWait));
    EXPECT_FALSE(b.share.thumbnail());
    b.capture.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.share.thumbnail().has_value(); }, kWait));
    EXPECT_EQ(b.share.thumbnail()->size(), QSize(640, 400));
    // A display is asked for with no window id, and exactly one request was made although no time
    // passed on the fake clock.
    EXPECT_EQ(b.capture.asked(), (QList<std::optional<quint32>>{std::nullopt}));
    EXPECT_EQ(TestHome::logLines("screen share:").mid(logged), QStringList{"screen share: on"});
}

TEST(ScreenShare, OneRefreshTimerRunsAcrossRetargeting)
{
    Bench b;
    b.capture.setPicture(filledScreenShare(300, 200));
    b.share.start(ScreenShare::Target::display());
    // Starting again without a stop changes the target and captures at once. That makes two
    // captures before the clock has moved, while only one timer may be pending.
    b.share.start(ScreenShare::Target::of(42, "Notes"));
    EXPECT_EQ(b.timers.pending(), 1);
    b.settle(2);
    // Stops one millisecond short of the refresh, where nothing new may start. The single
    // millisecond that follows must bring the third capture.
    b.timers.advance(ScreenShare::refreshMs - 1);
    EXPECT_EQ(b.capture.started(), 2);
    b.timers.advance(1);
    // Waiting for the third capture before the next tick puts its request on the list ahead of the
    // fourth.
    b.settle(3);
    b.timers.advance(ScreenShare::refreshMs);
    b.settle(4);
    const auto asked = b.capture.asked();  // the first two ran side by side, in either order
    EXPECT_EQ(asked.size(), 4);
    EXPECT_EQ(asked.count(std::nullopt), 1);
    // One request comes from the second start and two from the refreshes. Had the first target
    // kept a timer of its own, the count for the display would be above 1.
    EXPECT_EQ(asked.count(42u), 3);
    EXPECT_EQ(asked.mid(2), (QList<std::optional<quint32>>{42u, 42u}));
    EXPECT_EQ(b.timers.pending(), 1);
    EXPECT_EQ(b.share.target(), ScreenShare::Target::of(42, "Notes"));
}

TEST(ScreenShare, AThumbnailThatArrivesAfterStopIsDropped)
{
    Bench b;
    const qsizetype logged = TestHome::logLines("screen share:").size();
    b.capture.setPicture(filledScreenShare(300, 200));
    b.capture.hold();
    b.share.start(ScreenShare::Target::display());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.capture.waiting() == 1; }, kWait));
    b.share.stop();
    // A second stop must do nothing: the log check at the end allows a single "off" line.
    b.share.stop();
    b.capture.letGo();
    // The late answer has to be delivered before the checks. Otherwise the thumbnail would be
    // missing merely because nothing had arrived yet.
    b.settle(1);
    EXPECT_FALSE(b.share.thumbnail());
    EXPECT_FALSE(b.share.running());
    EXPECT_EQ(b.timers.pending(), 0);
    EXPECT_EQ(b.share.target(), ScreenShare::Target::display());  // kept after the stop
    EXPECT_EQ(TestHome::logLines("screen share:").mid(logged), (QStringList{"screen share: on", "screen share: off"}));
}

TEST(ScreenShare, SnapshotsAreNeverEnlargedAndOnlyTheUserReadsThem)
{
    Bench b;
    b.share.start(ScreenShare::Target::of(7, "Editor"));
    const struct {
        int width;
        // With a limit of 1280, a picture 2560 wide is halved, while one 900 wide keeps its width.
        int expected;
    } cases[] = {{2560, 1280}, {900, 900}};
    for (const auto& c : cases) {
        b.capture.setPicture(filledScreenShare(c.width, 600));
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a file. A plain optional could not tell "no answer yet" from "answered without a file".
        std::optional<std::optional<QString>> answer;
        b.share.snapshot(1280, [&](std::optional<QString> file) { answer = file; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWait));
        ASSERT_TRUE(answer->has_value());
        const QString file = **answer;
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith("vesk-screen-")) << file.toStdString();
        EXPECT_EQ(QImage(file).width(), c.expected);
        EXPECT_TRUE(privateFile(file));
        // Each snapshot leaves a file on disk, so the test removes what it asked for.
        QFile::remove(file);
    }
    b.share.stop();
}

TEST(ScreenShare, ACaptureThatHangsCountsAsAbsentAfterTenSeconds)
{
    Bench b;
    b.capture.setPicture(filledScreenShare(800, 600));
    b.capture.hold();
    int answers = 0;
    // Starts with a value, so that finding it empty later proves the callback passed no file.
    std::optional<QString> got = QString("unset");
    // No start() comes before this: a snapshot can be taken without a running share.
    b.share.snapshot(1280, [&](std::optional<QString> file) {
        ++answers;
        got = file;
    });
    // The clock moves only once the capture is really blocked in the worker, so the limit runs out
    // on a capture that is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b.capture.waiting() == 1; }, kWait));
    b.timers.advance(ScreenShare::captureLimitMs - 1);
    EXPECT_EQ(answers, 0);
    b.timers.advance(1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(got);
    b.capture.letGo();  // the capture ends at last: nobody hears of it
    b.settle(1);
    EXPECT_EQ(answers, 1);
}

TEST(CallCamera, SnapshotsOfTheLatestFrameAreNeverEnlargedAndEachIsANewFile)
{
    FakeCamera camera;
    CallCamera call;
    const qsizetype logged = TestHome::logLines("camera:").size();
    call.start();
    ASSERT_TRUE(call.running());
    // A running camera is not enough for a snapshot; a frame must have been delivered first.
    EXPECT_FALSE(CallCamera::snapshot(768)) << "no frame yet";
    const struct {
        int width;
        int expected;
    } cases[] = {{1920, 768}, {640, 640}};
    // With a limit of 768, a frame 1920 wide comes out 768 wide and one 640 wide stays as it is.
    // Asking twice for the same frame must give two paths, so a later snapshot does not overwrite
    // an earlier one.
    for (const auto& c : cases) {
        camera.deliver(filledScreenShare(c.width, 480));
        const auto first = CallCamera::snapshot(768);
        const auto second = CallCamera::snapshot(768);
        ASSERT_TRUE(first && second);
        EXPECT_NE(*first, *second);
        EXPECT_TRUE(QFileInfo(*first).fileName().startsWith("vesk-camera-"));
        EXPECT_EQ(QImage(*first).width(), c.expected);
        EXPECT_TRUE(privateFile(*first));
        QFile::remove(*first);
        QFile::remove(*second);
    }
    call.stop();
    // The repeated stop must add no second "camera: off" line to the log.
    call.stop();
    EXPECT_FALSE(CallCamera::snapshot(768));
    camera.deliver(filledScreenShare(100, 100));  // a frame after the stop is not kept
    EXPECT_FALSE(CallCamera::snapshot(768));
    EXPECT_EQ(TestHome::logLines("camera:").mid(logged), (QStringList{"camera: on ()", "camera: off"}));
}

TEST(CallCamera, ProblemsSayWhyAndAreClearedByTheNextStart)
{
    FakeCamera camera;
    CallCamera call;
    camera.input = false;
    call.start();
    EXPECT_EQ(call.problem(), "No camera found.");
    EXPECT_FALSE(call.running());
    camera.input = true;
    camera.startProblem = "device busy";
    // Needs no stop() first, since a failed start leaves the call not running. The new problem
    // replaces the old one and carries the camera's own words after the colon.
    call.start();
    EXPECT_EQ(call.problem(), "The camera didn't start: device busy");
    EXPECT_FALSE(call.running());
    camera.startProblem.clear();
    call.start();
    EXPECT_EQ(call.problem(), std::nullopt);
    EXPECT_TRUE(call.running());
    call.stop();
}

TEST(ScreenShare, ARealWindowIsListedSharedAndCapturedOnce)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, "800x600x24");
    // The captures here are real and no FakeCapture stands in, so the test is skipped where the
    // capture program is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty()) GTEST_SKIP() << "no maim";
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    ScopedEnv wayland("WAYLAND_DISPLAY", "");
    ScopedEnv display("DISPLAY", server.display().toUtf8());

    // Another application's window: white, 420 × 260, named.
    xcb_connection_t* c = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t id = xcb_generate_id(c);
    const uint32_t white = screen->white_pixel;
    // With a background pixel set, the X server paints the window white by itself when it is
    // mapped. This test has no drawing code, so without it the pixel check below would have
    // nothing to rely on.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 420, 260, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &white);
    // WM_CLASS holds two strings, each ended by a zero byte: the instance name, then the class
    // name. sizeof counts both ends, 7 + 7 = 14 bytes. The class, "Sketch", is what must be listed
    // as the app.
    const char wmClass[] = "sketch\0Sketch";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 7, "Drawing");
    xcb_map_window(c, id);
    // XCB keeps requests in a buffer. Without the flush the window might never reach the server
    // while the test waits for it.
    xcb_flush(c);
    // Closing the connection also destroys the window, so it stays open until the test ends. Being
    // declared after the server, it is closed before the server goes.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closing(c, xcb_disconnect);

    std::optional<ScreenShare::WindowInfo> listed;
    // Mapping a window takes effect at some later moment, so the list is read again and again
    // until the id turns up.
    const bool seen = QTest::qWaitFor([&] {
        for (const auto& w : ScreenShare::windows())
            if (w.id == id) listed = w;
        return listed.has_value();
    }, kWait);
    // Gathered before the assertion, so that a failure can tell which windows were seen instead.
    QStringList all;
    for (const auto& w : ForeignWindows::shared().onScreen())
        all << QString("%1 %2 \"%3\" %4x%5 layer %6").arg(w.id).arg(w.owner, w.title).arg(w.size.width()).arg(w.size.height()).arg(w.layer);
    ASSERT_TRUE(seen) << id << " among " << all.join(", ").toStdString() << " on " << qgetenv("DISPLAY").toStdString()
                      << (ScreenGrab::possible() ? "" : " (no captures here)");
    EXPECT_EQ(listed->app, "Sketch");
    EXPECT_EQ(listed->title, "Drawing");

    FakeClock clock{QDateTime(QDate(2026, 11, 3), QTime(9, 0))};
    ClockTimers timers{clock};
    ScreenShare share{timers.schedule()};
    share.start(ScreenShare::Target::of(listed->id, listed->title));
    std::optional<std::optional<QString>> answer;
    share.snapshot(1280, [&](std::optional<QString> file) { answer = file; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kWait));
    ASSERT_TRUE(answer->has_value());
    const QImage picture(**answer);
    // The window is narrower than the limit of 1280, so the snapshot keeps its exact size. The
    // white pixel near the middle then shows that the content was captured and not only the
    // dimensions.
    EXPECT_EQ(picture.size(), QSize(420, 260));
    EXPECT_EQ(picture.pixelColor(200, 130), QColor(Qt::white));
    EXPECT_TRUE(privateFile(**answer));
    QFile::remove(**answer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return share.thumbnail().has_value(); }, kWait));
    EXPECT_EQ(share.thumbnail()->size(), QSize(420, 260));
    share.stop();
    // Lets captures still in the pool finish while the X server is running, since it goes away at
    // the end of this scope.
    QThreadPool::globalInstance()->waitForDone();
}
