// Without the engine, the windows that show what it reads or does say that it is
// missing and what to do, and the log says why once; with it, none says anything.
#include "agents/EngineStatus.h"
#include "history/view/HistoryWindow.h"
#include "history/view/StatusView.h"
#include "history/view/StatusWindows.h"
#include "hub/view/AgentWindows.h"
#include "prompts/view/CommandsWindow.h"
#include "support/EngineRoot.h"
#include "support/FakeAccessibility.h"
#include "support/FakeWorkspaces.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "teamchat/TeamChat.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/NoteBar.h"
#include "usage/UsageModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString noRoot = "Tromble's engine is missing: VESK_ROOT is not set. Install the engine, set VESK_ROOT to its "
                       "folder (the one that holds bin/vesk) and start Tromble again.";

// What the engine notes of a window say, of those not hidden.
QStringList notes(QWidget* window)
{
    QStringList out;
    for (NoteBar* note : window->findChildren<NoteBar*>())
        if (!note->isHidden()) out << note->text();
    return out;
}

QList<QWidget*> windows()
{
    TeamChatWindows::open();
    HistoryWindow::toggle();
    AgentWindows::show();
    CommandsWindow::toggle();
    return {TeamChatWindow::existing(), HistoryWindow::existing(), AgentWindows::window(), CommandsWindow::existing()};
}

int missingLines()
{
    return int(TestHome::readLog().count(" engine: missing: "));
}

}  // namespace

TEST(EngineMissing, WhatIsMissingAndWhatToDo)
{
    const QString root = qEnvironmentVariable("VESK_ROOT");
    ASSERT_FALSE(root.isEmpty()) << "the test home's engine root, still empty";
    EXPECT_EQ(EngineStatus::missing(), "Tromble's engine is missing: there is no " + root
                                            + "/bin/vesk. Install the engine there, or set VESK_ROOT to the folder that "
                                              "holds bin/vesk and start Tromble again.");
    EXPECT_EQ(EngineStatus::why(), root + "/bin/vesk is not there");

    ASSERT_TRUE(QDir().mkpath(root + "/bin"));
    QFile plain(root + "/bin/vesk");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(EngineStatus::missing(), "Tromble's engine cannot run: " + root
                                            + "/bin/vesk is not a program this computer can run. Install the engine again.");

    qunsetenv("VESK_ROOT");
    EXPECT_EQ(EngineStatus::missing(), noRoot);
    EXPECT_EQ(EngineStatus::why(), "VESK_ROOT is not set");

    EngineRoot engine(root);
    qputenv("VESK_ROOT", QFile::encodeName(root));
    EXPECT_EQ(EngineStatus::missing(), std::nullopt);
    EXPECT_EQ(EngineStatus::why(), std::nullopt);

    // Said once, with the first reason found.
    EXPECT_EQ(missingLines(), 1) << TestHome::readLog().toStdString();
    EXPECT_TRUE(TestHome::readLog().contains(" engine: missing: " + root + "/bin/vesk is not there; the windows that need it say so\n"));
}

TEST(EngineMissing, EachWindowThatNeedsItSaysSo)
{
    qunsetenv("VESK_ROOT");
    FakeWorkspaces workspaces;
    FakeAccessibility access;
    for (QWidget* window : windows()) {
        ASSERT_TRUE(window);
        QCoreApplication::processEvents();
        const QStringList said = notes(window);
        // The commands window says it on each of Claude Code's two pages.
        EXPECT_EQ(said, QStringList(window == CommandsWindow::existing() ? 2 : 1, noRoot)) << window->windowTitle().toStdString();
    }
    Render::save(TeamChatWindow::existing()->grab().toImage(), "engine-missing-team-chat");
    Render::save(HistoryWindow::existing()->grab().toImage(), "engine-missing-history");

    // Usage and the live status panel say it where their figures and steps would be.
    UsageModel usage;
    usage.load();
    EXPECT_EQ(usage.error(), noRoot);
    QWidget* panel = StatusWindows::newSticky();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->findChild<StatusView*>()->emptyText(), noRoot);
    panel->close();

    EXPECT_EQ(missingLines(), 1) << TestHome::readLog().toStdString();
    EXPECT_TRUE(TestHome::readLog().contains(" engine: missing: VESK_ROOT is not set; the windows that need it say so\n"));

    // The engine installed meanwhile: a window shown again says nothing more.
    EngineRoot engine(TestHome::path() + "/engine");
    qputenv("VESK_ROOT", QFile::encodeName(engine.path()));
    for (QWidget* window : QList<QWidget*>{TeamChatWindow::existing(), HistoryWindow::existing()}) {
        window->hide();
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(notes(window), QStringList()) << window->windowTitle().toStdString();
    }
    EXPECT_TRUE(engine.waitUntilDone());
}

// The program itself, started in a home with no engine: the log says why at start, once.
TEST(EngineMissing, TheProgramSaysItInTheLogAtStart)
{
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("VESK_ROOT");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VESK_TIME_STARTUP", "1");
    app.setProcessEnvironment(env);
    app.start(VESK_APP_PATH, {});
    ASSERT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    const QString log = TestHome::readLog();
    EXPECT_EQ(log.count(" engine: missing: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(" engine: missing: VESK_ROOT is not set; the windows that need it say so\n")) << log.toStdString();
}
