// The program killed outright (SIGKILL) can clean nothing up: what the engine it
// started had started in turn must end all the same, not run on under init.
#include "support/EngineRoot.h"
#include "support/ShellEngine.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

TEST(KilledProgram, WhatTheEngineStartedEndsWithIt)
{
    TestHome::pastFirstRun();
    EngineRoot engine;
    engine.addAgent("chat", "You are Mirel.");
    const QString pidsFile = QDir::homePath() + "/engine-pids";
    // The usage and history windows ask the engine; each call holds on with children.
    ASSERT_TRUE(ShellEngine::install(engine.path(), pidsFile, {"limits", "usage", "stats", "history"}));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_ROOT", engine.path());
    env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(VESK_APP_PATH, {"--history", "--usage"});
    ASSERT_TRUE(app.waitForStarted());
    // Two engine calls under way, each with its four descendants.
    const QList<qint64> before = ShellEngine::pids(pidsFile, 10);
    ASSERT_GE(before.size(), 10) << TestHome::readLog().toStdString();
    for (const qint64 pid : before) EXPECT_FALSE(ShellEngine::gone(pid)) << pid;

    ::kill(pid_t(app.processId()), SIGKILL);
    ASSERT_TRUE(app.waitForFinished(60000));
    // Every call it had made by then, whole.
    const QList<qint64> all = ShellEngine::pids(pidsFile, 0);
    EXPECT_EQ(ShellEngine::left(all), QList<qint64>());
    ShellEngine::killAll(all);
}
