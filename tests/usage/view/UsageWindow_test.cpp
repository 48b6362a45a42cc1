// The one Usage window: made once, hidden on close, a limit check on every opening.
#include "UsageScene.h"
#include "usage/UsageModel.h"
#include "usage/view/LimitsSection.h"
#include "usage/view/UsageView.h"
#include "usage/view/UsageWindow.h"
#include "app/AppName.h"
#include "base/Proc.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kNowUsageWindow(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);

int count(const EngineRoot& engine, const QStringList& args)
{
    return int(engine.callArgs().count(args));
}

void settleCalls(const EngineRoot& engine, int calls)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() >= calls; }, 60000));
    UsageModel& m = UsageWindow::model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.loading() && !m.checking(); }, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    QCoreApplication::processEvents();
}

}  // namespace

TEST(UsageWindow, OpensChecksAndHidesWithoutGoingAway)
{
    FakeClock clock(kNowUsageWindow);
    EngineRoot engine;
    engine.script("usage", QJsonObject{{"stdout", UsageFixtures::text(UsageScene::usage(kNowUsageWindow))}});
    engine.script("stats", QJsonObject{{"stdout", UsageFixtures::text(UsageScene::activity(kNowUsageWindow.date()))}});
    EXPECT_EQ(UsageWindow::existing(), nullptr);

    const int runsBefore = Proc::unfinished();
    UsageWindow::toggle();
    // The engine's runs, each a fork of the program, wait for the window's first frame.
    EXPECT_EQ(Proc::unfinished(), runsBefore);
    EXPECT_EQ(engine.calls().size(), 0);
    UsageWindow* window = UsageWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), AppName::shown() + " Usage");
    EXPECT_EQ(window->size(), QSize(620, 680));
    EXPECT_GE(window->minimumWidth(), 520);
    EXPECT_GE(window->minimumHeight(), 420);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(&window->view()->model(), &UsageWindow::model());
    // The check is under way from the first frame: "Checking…" and no pressing it meanwhile.
    EXPECT_TRUE(UsageWindow::model().checking());
    EXPECT_EQ(window->view()->limits()->checkButton()->text(), "Checking…");
    EXPECT_FALSE(window->view()->limits()->checkButton()->isEnabled());
    ASSERT_TRUE(UsageWindow::model().ticker());
    EXPECT_TRUE(UsageWindow::model().ticker()->isActive());
    settleCalls(engine, 3);
    EXPECT_EQ(count(engine, {"usage", "7"}), 2);
    EXPECT_EQ(count(engine, {"limits"}), 1);
    EXPECT_EQ(window->view()->limits()->checkButton()->text(), "Check now");
    EXPECT_TRUE(window->view()->sections()->isVisible());
    ActivityModel* activity = &window->view()->activity();

    // Closing only hides it; the next toggle shows the same window, its report, and checks again.
    window->close();
    EXPECT_FALSE(window->isVisible());
    const auto report = UsageWindow::model().report();
    ASSERT_TRUE(report);
    UsageWindow::toggle();
    EXPECT_EQ(UsageWindow::existing(), window);
    EXPECT_EQ(&window->view()->activity(), activity);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(UsageWindow::model().report(), report);
    EXPECT_TRUE(window->view()->sections()->isVisible());
    EXPECT_TRUE(UsageWindow::model().checking());
    settleCalls(engine, 6);
    EXPECT_EQ(count(engine, {"limits"}), 2);

    // Another window is active: the toggle brings the usage forward and checks again.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window->isActiveWindow());
    UsageWindow::toggle();
    EXPECT_TRUE(window->isVisible());
    settleCalls(engine, 9);
    EXPECT_EQ(count(engine, {"limits"}), 3);

    // The active window of the active application is closed, with no check.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    UsageWindow::toggle();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(UsageWindow::model().checking());
    EXPECT_EQ(count(engine, {"limits"}), 3);
    // While closed the refresh does nothing.
    const int calls = int(engine.calls().size());
    UsageWindow::model().onTick();
    EXPECT_EQ(engine.calls().size(), calls);
    engine.waitUntilDone();
}
