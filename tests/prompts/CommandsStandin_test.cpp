// Claude's menus read and pressed over the desktop's accessibility bus, on the
// stand-in chat app under a private X server with a window manager.
#include "prompts/CommandsModel.h"

#include "platform/AppRegistry.h"
#include "support/AccessibilityBus.h"
#include "support/ClockTimers.h"
#include "support/ClaudeStandin.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
constexpr int kWaitCommandsStandin = 60000;  // a bound on events; nothing here waits for time to pass

// Makes one attempt at a read and answers whether it ended within the bound. Returning the outcome
// instead of asserting lets the test call it again and again inside an outer wait.
bool readCommandsStandin(CommandsModel& model)
{
    bool done = false;
    model.readMenus([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, kWaitCommandsStandin);
}

// Empty means no answer came in time, which equals neither true nor false, so a comparison with
// either one fails.
std::optional<bool> runTitleCommandsStandin(const QString& title)
{
    std::optional<bool> answer;
    CommandsModel::run(title, [&](bool pressed) { answer = pressed; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, kWaitCommandsStandin);
    return answer;
}

}  // namespace

TEST(CommandsOnTheStandin, ReadsRunsAndRefusesClaudesMenuItems)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    const auto apps = AppRegistry::makeNative();
    AppRegistry::setForTesting(apps.get());
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ClockTimers timers(clock);
    // Puts the delayed press on the fake clock, so it comes only when the test advances the
    // timers.
    CommandsModel::setPressScheduleForTesting(timers.schedule());

    {
        auto claude = std::make_unique<ClaudeStandin>(server.display());
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n")));
        ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));

        // The app registers on the bus once it runs: read until its menus show.
        CommandsModel model;
        ASSERT_TRUE(QTest::qWaitFor([&] { return readCommandsStandin(model) && !model.menus().isEmpty(); }, kWaitCommandsStandin));
        EXPECT_TRUE(model.claudeRunning());
        QStringList listed;
        for (const MenuCommand& c : model.menus()) listed << c.menu + " | " + c.title + " | " + c.keys;
        // Undo is listed although it is greyed out; the refusal comes later, when it is run by
        // title.
        EXPECT_EQ(listed, (QStringList{"File | Search… | Ctrl+Shift+K", "File | New Session | Ctrl+N",
                                       "File | New Session in New Window | ", "Edit | Undo | ", "Edit | Copy | ",
                                       "Edit | Paste | Ctrl+V"}));

        // Typed words, then New Session: the box empties.
        ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "0", "draft"}));
        // The words must have landed before the press, or the empty box awaited afterwards could
        // be the one from before the typing.
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\ndraft"))) << claude->dump().toStdString();
        EXPECT_EQ(runTitleCommandsStandin("New Session"), true);
        // The answer true came before the press, which is still waiting on the timers for this
        // delay.
        timers.advance(CommandsModel::kPressDelayMs);
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n"))) << claude->dump().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !TestHome::logLines("claude menu File").isEmpty(); }, kWaitCommandsStandin));
        EXPECT_EQ(TestHome::logLines("claude menu File"), QStringList{"claude menu File \u203A New Session: ran"});

        EXPECT_EQ(runTitleCommandsStandin("Undo"), false);
        EXPECT_EQ(TestHome::logLines("claude menu:"), QStringList{"claude menu: \"Undo\" is greyed out in Claude"});
    }

    // Claude closed.
    CommandsModel model;
    ASSERT_TRUE(QTest::qWaitFor([&] { return readCommandsStandin(model) && !model.claudeRunning(); }, kWaitCommandsStandin));
    EXPECT_TRUE(model.menus().isEmpty());
    EXPECT_EQ(runTitleCommandsStandin("New Session"), false);
    EXPECT_EQ(TestHome::logLines("claude menu:").last(), "claude menu: no \"New Session\" (is Claude open?)");
    // The refused runs left no press behind.
    EXPECT_EQ(timers.pending(), 0);
    // The schedule comes from the local timers and the registry is owned by the local `apps`, so
    // both are taken back before those are destroyed.
    CommandsModel::setPressScheduleForTesting({});
    AppRegistry::setForTesting(nullptr);
}
