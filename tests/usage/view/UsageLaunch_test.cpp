// The program started with "--usage" on a private X server opens the Usage
// window, which checks the limits and reads the activity through the engine.
#include "UsageScene.h"
#include "support/Xvfb.h"
#include "support/XShot.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 60000;

}  // namespace

TEST(UsageLaunch, TheUsageFlagOpensTheWindowAndAsksTheEngine)
{
    Xvfb server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb";
    TestHome::pastFirstRun();  // no start-up alert or wizard over the window read back
    EngineRoot engine;
    const QDateTime now = QDateTime::currentDateTime();
    engine.script("usage", QJsonObject{{"stdout", UsageFixtures::text(UsageScene::usage(now))}});
    engine.script("stats", QJsonObject{{"stdout", UsageFixtures::text(UsageScene::activity(now.date()))}});

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", server.display());
    env.insert("VESK_ROOT", engine.path());
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // a crash at quit says why
    app.start(VESK_APP_PATH, {"--usage"});
    ASSERT_TRUE(app.waitForStarted());

    // The engine's calls for the window, in the order they were made.
    const auto usageCalls = [&] {
        QList<QStringList> out;
        for (const QStringList& args : engine.callArgs())
            if (QStringList{"usage", "limits", "stats"}.contains(args.value(0))) out << args;
        return out;
    };
    const bool seen = QTest::qWaitFor([&] { return usageCalls().size() >= 4 || app.state() == QProcess::NotRunning; }, kWait);
    // The window as the X server holds it: painted, not left black.
    double black = 1;
    const bool painted = QTest::qWaitFor([&] {
        if (const auto shot = XShot::window(server.display(), "Usage")) black = XShot::blackShare(*shot);
        return black < 0.5 || app.state() == QProcess::NotRunning;
    }, kWait);
    EXPECT_TRUE(painted && black < 0.5) << "black share " << black;
    const QString log = TestHome::readLog();
    // A quit that hangs is named here, not by the engine's calls still running below.
    QElapsedTimer quitting;
    quitting.start();
    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWait)) << "still running " << quitting.elapsed() << " ms after SIGTERM";
    ASSERT_TRUE(seen) << log.toStdString();
    const QList<QStringList> calls = usageCalls();
    QStringList said;
    for (const QStringList& c : calls) said << c.join(' ');
    const std::string shown = said.join(", ").toStdString();
    // A check: the load, "limits" beside it; then the activity as the page comes on screen;
    // the check's second load once "limits" has ended.
    EXPECT_TRUE(calls.contains(QStringList{"limits"})) << shown;
    EXPECT_TRUE(calls.contains(QStringList{"stats", "all"})) << shown;
    EXPECT_EQ(calls.count(QStringList{"usage", "7"}), 2) << shown;
    EXPECT_LT(calls.indexOf(QStringList{"limits"}), calls.lastIndexOf(QStringList{"usage", "7"}));
    EXPECT_TRUE(engine.waitUntilDone());
}
