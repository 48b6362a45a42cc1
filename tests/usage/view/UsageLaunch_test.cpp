// The program started with "--usage" on a private X server opens the Usage
// window, which checks the limits and reads the activity through the engine.
#include "UsageScene.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "TestPaths.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 60000;

// A private X server for one test, on a display number it picks itself.
class Xvfb {
public:
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) return false;
        m_process.start(program, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, kWait))
            return false;
        const QString number = QString::fromUtf8(m_process.readLine()).trimmed();
        if (number.isEmpty()) return false;
        m_display = QLatin1Char(':') + number;
        return true;
    }
    ~Xvfb()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

}  // namespace

TEST(UsageLaunch, TheUsageFlagOpensTheWindowAndAsksTheEngine)
{
    Xvfb server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb";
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
    const QString log = TestHome::readLog();
    app.terminate();
    app.waitForFinished(kWait);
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
