// The one "Claude History" window: made once, hidden on close, reloaded and its
// sessions column set on every showing.
#include "HistoryScene.h"
#include "history/HistoryModel.h"
#include "history/view/HistoryView.h"
#include "history/view/HistoryWindow.h"
#include "history/view/SessionsToggle.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "ui/FillButton.h"

#include <QApplication>
#include <QSplitter>
#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

const QDateTime nowHistoryWindow(QDate(2025, 3, 19), QTime(10, 0));

int historyCalls(const EngineRoot& engine)
{
    int n = 0;
    for (const QStringList& args : engine.callArgs())
        if (args.value(0) == "history") ++n;
    return n;
}

bool sessionsShown(HistoryWindow* w) { return w->view()->splitter()->widget(0)->isVisible(); }

}  // namespace

TEST(HistoryWindow, OpensReloadsAndHidesWithoutGoingAway)
{
    FakeClock clock(nowHistoryWindow);
    EngineRoot engine;
    HistoryScene::layOut(engine, nowHistoryWindow);
    EXPECT_EQ(HistoryWindow::existing(), nullptr);
    HistoryWindow::toggle();
    HistoryWindow* window = HistoryWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Claude History");
    EXPECT_EQ(window->size(), QSize(1080, 680));
    EXPECT_GE(window->minimumWidth(), 900);
    EXPECT_GE(window->minimumHeight(), 500);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(&window->view()->model(), &HistoryWindow::model());
    settle(HistoryWindow::model());
    EXPECT_EQ(historyCalls(engine), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sessionsShown(window));
    EXPECT_EQ(window->sessionsToggle()->size(), QSize(40, 28));
    EXPECT_EQ(window->sessionsToggle()->toolTip(), "Hide the sessions (Meta+Ctrl+S)");
    EXPECT_TRUE(window->fillButton());
    Render::save(window->grab().toImage(), "history-window");

    // Closing only hides it; the next toggle shows the same window and reloads.
    window->close();
    EXPECT_FALSE(window->isVisible());
    Defaults::shared().setBool("history.sessionsOpen", false);
    HistoryWindow::toggle();
    EXPECT_EQ(HistoryWindow::existing(), window);
    EXPECT_TRUE(window->isVisible());
    settle(HistoryWindow::model());
    EXPECT_EQ(historyCalls(engine), 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sessionsShown(window));
    EXPECT_EQ(window->sessionsToggle()->toolTip(), "Show the sessions (Meta+Ctrl+S)");
    // The toggle shows them for this showing only, and writes nothing.
    window->sessionsToggle()->click();
    EXPECT_TRUE(sessionsShown(window));
    EXPECT_EQ(Defaults::shared().boolean("history.sessionsOpen"), false);

    // In front of it, another window is active: the toggle brings the history
    // forward and reloads, the columns as they are.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window->isActiveWindow());
    HistoryWindow::toggle();
    settle(HistoryWindow::model());
    EXPECT_EQ(historyCalls(engine), 3);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(sessionsShown(window));

    // The active window of the active application is closed, with no reload.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    HistoryWindow::toggle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(historyCalls(engine), 3);

    // A stored value that is not a flag reads as on.
    Defaults::shared().setText("history.sessionsOpen", "no");
    HistoryWindow::toggle();
    settle(HistoryWindow::model());
    QCoreApplication::processEvents();
    EXPECT_TRUE(sessionsShown(window));
    window->close();
    engine.waitUntilDone();
}
