// The program killed outright (SIGKILL) can clean nothing up: what the engine it
// started had started in turn must end all the same, not run on under init, also
// when the watcher that ends it had been killed before.
#include "support/EngineRoot.h"
#include "support/ShellEngine.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The group watcher of the program whose environment holds `mark`, other than `other`.
qint64 watcherOf(const QByteArray& mark, qint64 other = 0)
{
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 pid = name.toLongLong();
        if (pid <= 0 || pid == other || procFile(pid, "comm") != "vesk-groups\n" || ShellEngine::gone(pid)) continue;
        if (procFile(pid, "environ").split('\0').contains(mark)) return pid;
    }
    return 0;
}

}  // namespace

TEST(KilledProgram, WhatTheEngineStartedEndsWithItEvenAfterItsWatcherWasKilled)
{
    for (const bool watcherKilled : {false, true}) {
        SCOPED_TRACE(watcherKilled ? "its watcher killed first" : "as it is");
        TestHome::pastFirstRun();
        EngineRoot engine;
        engine.addAgent("chat", "You are Mirel.");
        const QString pidsFile = QDir::homePath() + (watcherKilled ? "/engine-pids-2" : "/engine-pids");
        // The usage and history windows ask the engine; each call holds on with children.
        ASSERT_TRUE(ShellEngine::install(engine.path(), pidsFile, {"limits", "usage", "stats", "history"}));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_ROOT", engine.path());
        env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
        // What tells this program's processes from every other's.
        const QByteArray mark = "VESK_TEST_MARK=" + QFile::encodeName(pidsFile);
        env.insert("VESK_TEST_MARK", pidsFile);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(VESK_APP_PATH, {"--history", "--usage"});
        ASSERT_TRUE(app.waitForStarted());
        // Two engine calls under way, each with its four descendants.
        const QList<qint64> before = ShellEngine::pids(pidsFile, 10);
        ASSERT_GE(before.size(), 10) << TestHome::readLog().toStdString();
        for (const qint64 pid : before) EXPECT_FALSE(ShellEngine::gone(pid)) << pid;

        if (watcherKilled) {
            qint64 watcher = 0;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (watcher = watcherOf(mark)) > 0; }, 20000));
            ::kill(pid_t(watcher), SIGKILL);
            ASSERT_TRUE(QTest::qWaitFor([&] { return ShellEngine::gone(watcher); }, 20000));
            // Another takes its place.
            EXPECT_TRUE(QTest::qWaitFor([&] { return watcherOf(mark, watcher) > 0; }, 20000));
        }
        ::kill(pid_t(app.processId()), SIGKILL);
        ASSERT_TRUE(app.waitForFinished(60000));
        // Every call it had made by then, whole.
        const QList<qint64> all = ShellEngine::pids(pidsFile, 0);
        EXPECT_EQ(ShellEngine::left(all), QList<qint64>());
        ShellEngine::killAll(all);
    }
}
