// The dock's session buttons pressing the stand-in chat app's menu items over the
// desktop's accessibility bus, under a private X server with a window manager.
#include "claudeapp/DockTiles.h"
#include "claudeapp/SessionButtonState.h"
#include "claudeapp/view/SessionButton.h"
#include "platform/AppRegistry.h"
#include "prompts/CommandsModel.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/ClockTimers.h"
#include "support/FakeSounds.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
constexpr int kWait = 60000;  // a bound on events; nothing here waits for time to pass

bool read(CommandsModel& model)
{
    bool done = false;
    model.readMenus([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, kWait);
}
}  // namespace

TEST(DockOnDesktop, TheNewButtonEmptiesClaudesBoxAndBeepsWithClaudeClosed)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    const auto apps = AppRegistry::makeNative();
    AppRegistry::setForTesting(apps.get());
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    ClockTimers timers(clock);
    CommandsModel::setPressScheduleForTesting(timers.schedule());
    FakeSounds sounds;

    SessionButton newButton(DockTiles::sessions().at(1), timers.schedule());
    {
        auto claude = std::make_unique<ClaudeStandin>(server.display());
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n")));
        ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
        ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "0", "draft"}));
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\ndraft"))) << claude->dump().toStdString();

        // The app shows on the bus a little after it runs.
        CommandsModel model;
        ASSERT_TRUE(QTest::qWaitFor([&] { return read(model) && !model.menus().isEmpty(); }, kWait));
        newButton.click();
        // The press is scheduled once the menus are read again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return timers.pending() > 0; }, kWait));
        timers.advance(CommandsModel::kPressDelayMs);
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n"))) << claude->dump().toStdString();
        EXPECT_EQ(newButton.state().note(), std::nullopt);
        EXPECT_EQ(newButton.label(), "New");
        EXPECT_TRUE(newButton.onTile());
        sounds.played.clear();
    }

    // Claude closed: the beep and the note, gone 2 s later.
    CommandsModel model;
    ASSERT_TRUE(QTest::qWaitFor([&] { return read(model) && !model.claudeRunning(); }, kWait));
    newButton.click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return newButton.state().note().has_value(); }, kWait));
    EXPECT_EQ(sounds.played, QStringList{"beep"});
    EXPECT_EQ(newButton.state().note(), QString("Nothing to do"));
    EXPECT_EQ(newButton.label(), "Nothing to do");
    EXPECT_EQ(newButton.symbol(), "nosign");
    EXPECT_FALSE(newButton.onTile());
    timers.advance(SessionButtonState::noteMs);
    EXPECT_EQ(newButton.label(), "New");
    CommandsModel::setPressScheduleForTesting({});
    AppRegistry::setForTesting(nullptr);
}
