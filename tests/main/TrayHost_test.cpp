// The program on a private X server: with a tray host it quits cleanly at once;
// without one its menu has a window of its own.
#include "support/SessionBus.h"
#include "support/TestHome.h"
#include "support/Xvfb.h"
#include "support/XShot.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWait = 60000;

// Whether a tray host holds the tray selection of screen 0 on `display`.
bool trayHeld(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return false;
    const char name[] = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool held = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return held;
}

QProcessEnvironment on(const Xvfb& server)
{
    QProcessEnvironment env = server.programEnvironment();
    return env;
}

}  // namespace

// Starts the program and lets it quit at its event loop's first turn; answers its log.
QString quitAtOnce(const Xvfb& server)
{
    QProcess app;
    QProcessEnvironment env = on(server);
    env.insert("VESK_TIME_STARTUP", "1");
    app.setProcessEnvironment(env);
    app.start(VESK_APP_PATH, {});
    EXPECT_TRUE(app.waitForStarted());
    EXPECT_TRUE(app.waitForFinished(kWait));
    const std::string err = app.readAllStandardError().toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(app.exitCode(), 0) << err;
    EXPECT_TRUE(app.readAllStandardOutput().startsWith("startup-done")) << err;
    return TestHome::readLog();
}

// A private X server with a tray host on it, and a session bus with no tray
// watcher, so the program's item goes to the X tray.
struct TrayDesktop {
    SessionBus bus;
    Xvfb server;
    QProcess host;

    ~TrayDesktop()
    {
        host.terminate();
        host.waitForFinished(kWait);
    }

    // The test needs both programs; scripts/setup installs them, so a missing one is a failure.
    void start()
    {
        const QString trayer = QStandardPaths::findExecutable("trayer");
        ASSERT_FALSE(trayer.isEmpty()) << "trayer is not installed (scripts/setup installs it)";
        ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
        ASSERT_TRUE(server.start()) << "Xvfb did not start (scripts/setup installs it)";
        host.setProcessEnvironment(on(server));
        host.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
        ASSERT_TRUE(host.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return trayHeld(server.display()) || host.state() == QProcess::NotRunning; }, kWait));
        ASSERT_TRUE(trayHeld(server.display())) << host.readAllStandardError().toStdString();
    }
};

TEST(TrayHost, QuittingAtOnceBesideATrayHostEndsCleanly)
{
    TrayDesktop desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.start());
    const QString log = quitAtOnce(desktop.server);
    // The tray item went to the host: no window stood in for it.
    EXPECT_TRUE(log.contains("app: started")) << log.toStdString();
    EXPECT_FALSE(log.contains("menus: no tray host")) << log.toStdString();
}

TEST(TrayHost, TheHubBesideATrayHostIsPaintedOnTheServer)
{
    TestHome::pastFirstRun();  // no start-up alert or wizard over the window read back
    TrayDesktop desktop;
    ASSERT_NO_FATAL_FAILURE(desktop.start());
    QProcess app;
    app.setProcessEnvironment(on(desktop.server));
    app.start(VESK_APP_PATH, {"--fleet"});
    ASSERT_TRUE(app.waitForStarted());
    // What the server holds, not an offscreen render: a window left unpainted reads black.
    double black = 1;
    const bool painted = QTest::qWaitFor([&] {
        if (const auto shot = XShot::window(desktop.server.display(), "Teamwork")) black = XShot::blackShare(*shot);
        return black < 0.5 || app.state() == QProcess::NotRunning;
    }, kWait);
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWait));
    EXPECT_TRUE(painted && black < 0.5) << "black share " << black << "\n" << TestHome::readLog().toStdString();
}

TEST(TrayHost, WithoutATrayHostTheMenuWindowComesUpAndQuitsCleanly)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    Xvfb server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start (scripts/setup installs it)";
    ASSERT_FALSE(trayHeld(server.display()));
    const QString log = quitAtOnce(server);
    EXPECT_EQ(log.count("menus: no tray host; the menu is in a window of its own"), 1) << log.toStdString();
}
