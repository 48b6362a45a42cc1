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
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>

namespace {

constexpr int kWait = 60000;

// The program with "--usage" on `server`, its engine at `engine`; standard error kept.
void launch(QProcess& app, const Xvfb& server, const EngineRoot& engine)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", server.display());
    env.insert("VESK_ROOT", engine.path());
    app.setProcessEnvironment(env);
    app.start(VESK_APP_PATH, {"--usage"});
}

// The process has a handler for SIGTERM: its own code runs.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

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

    QProcess app;
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // a crash at quit says why
    launch(app, server, engine);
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
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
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

// SIGTERM is a user's way to end the program: whenever it comes during the start,
// with the engine's children still running or not, the program ends as on Quit.
TEST(UsageLaunch, SigtermAtAnyMomentOfTheStartEndsTheProgramAsQuitDoes)
{
    Xvfb server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb";
    TestHome::pastFirstRun();
    const QDateTime now = QDateTime::currentDateTime();
    struct Moment {
        const char* name;
        QString asked;           // the engine call running at the signal; none: a line of the log
        QString logged;
        bool usageAnswers;       // the usage report comes (the activity is read after it)
    };
    const QList<Moment> moments{
        {"as soon as it catches signals", {}, {}, false},
        {"once it has said it started", {}, "app: started", false},
        {"while the limits are read", "limits", {}, false},
        {"while the activity is read", "stats", {}, true},
    };
    EngineRoot engine;
    // The engine answers nothing more until the program has gone: its children run at the signal.
    const QString gate = engine.path() + "/never";
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        const QJsonObject usage{{"stdout", UsageFixtures::text(UsageScene::usage(now))}};
        engine.script("usage", moment.usageAnswers ? usage : QJsonObject{{"gate", gate}});
        engine.script("limits", QJsonObject{{"gate", gate}});
        engine.script("stats", QJsonObject{{"gate", gate}});
        const qsizetype callsBefore = engine.callArgs().size();
        const qsizetype linesBefore = TestHome::readLog().count(moment.logged);
        QProcess app;
        launch(app, server, engine);
        ASSERT_TRUE(app.waitForStarted());
        const auto reached = [&] {
            if (!moment.logged.isEmpty()) return TestHome::readLog().count(moment.logged) > linesBefore;
            if (moment.asked.isEmpty()) return catchesSigterm(app.processId());
            for (const QStringList& args : engine.callArgs().mid(callsBefore))
                if (args.value(0) == moment.asked) return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return reached() || app.state() == QProcess::NotRunning; }, kWait));
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(kWait));
        const QString err = QString::fromLocal8Bit(app.readAllStandardError());
        EXPECT_TRUE(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0)
            << (app.exitStatus() == QProcess::CrashExit ? "ended by signal " : "exit status ") << app.exitCode()
            << "\n" << err.toStdString();
        EXPECT_TRUE(engine.waitUntilDone());
    }
}
