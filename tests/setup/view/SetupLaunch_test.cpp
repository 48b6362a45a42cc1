// The program in edition ostrilla on a bare X server, with a fake claude in
// the test home: a Console sign-in opens "Setup" at start; with everything
// there, the persona setup is offered instead.
#include "base/Files.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/XShot.h"
#include "support/Xvfb.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 60000;

void programSetupLaunch(const QString& name, const QByteArray& body)
{
    const QString folder = TestHome::path() + "/.local/bin";
    QDir().mkpath(folder);
    ASSERT_TRUE(Files::writeAtomic(folder + "/" + name, "#!/bin/sh\n" + body, 0755));
}

// Runs the program until `shows` sees the window it waits for; answers what
// the X server held by then.
struct Launch {
    Xvfb& server;
    QProcess app;
    explicit Launch(Xvfb& s) : server(s)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", server.display());
        env.insert("VESK_FLAVOR", "ostrilla");
        app.setProcessEnvironment(env);
        app.start(VESK_APP_PATH, {});
        app.waitForStarted();
    }
    ~Launch()
    {
        app.terminate();
        if (!app.waitForFinished(kWait)) app.kill();
    }
    bool waitFor(const QString& title)
    {
        return QTest::qWaitFor([&] { return XShot::window(server.display(), title) || app.state() == QProcess::NotRunning; },
                               kWait)
            && XShot::window(server.display(), title).has_value();
    }
};

}  // namespace

TEST(SetupLaunch, AConsoleSignInOpensSetupAtStart)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server);
    programSetupLaunch("claude", "echo '{\"loggedIn\":true,\"authMethod\":\"console\",\"email\":\"a@b.c\"}'\n");
    programSetupLaunch("uv", "exit 0\n");
    Launch launch(server);
    const bool shown = launch.waitFor("Setup");
    EXPECT_TRUE(shown) << TestHome::readLog().toStdString();
    EXPECT_FALSE(XShot::window(server.display(), "Mirel"));
}

TEST(SetupLaunch, WithEverythingThereThePersonaSetupIsOfferedInstead)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server);
    programSetupLaunch("claude",
            "echo '{\"loggedIn\":true,\"authMethod\":\"claude.ai\",\"subscriptionType\":\"pro\",\"email\":\"a@b.c\"}'\n");
    programSetupLaunch("uv", "exit 0\n");
    Launch launch(server);
    const bool shown = launch.waitFor("Mirel");
    EXPECT_TRUE(shown) << TestHome::readLog().toStdString();
    EXPECT_FALSE(XShot::window(server.display(), "Setup"));
}
