// Following a real click: a step on the stand-in chat app's Send button, on a
// private X server with the accessibility bus, crossed off when the pointer
// clicks the button there.
#include "guide/Guide.h"
#include "guide/GuideFollow.h"
#include "guide/GuideRead.h"
#include "platform/InputMonitor.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitFollowStandin = 60000;  // a bound on events; nothing here waits for time to pass

}  // namespace

// The button's frame is read over the bus, made the target of a hand-set step, and then clicked
// with a real pointer; no engine takes part. The click has to travel through the X server and the
// native monitor to reach the step.
TEST(GuideFollowOnTheStandin, AClickOnSendCrossesItsStepOff)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    // Set before the native monitor is made, so that it and the click meet on the private server.
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));

    std::optional<QRectF> send;
    // The button may not be on the bus at first, so the whole read is repeated until it shows up.
    // Each round waits for its own answer before it looks through the controls.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::optional<GuideRead::Result> got;
        GuideRead::read(claude.pid(), {}, [&](const GuideRead::Result& r) { got = r; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, kWaitFollowStandin)) return false;
        for (const GuideControl& c : got->controls)
            if (c.role == "button" && c.label == "Send") send = c.frame;
        return send.has_value();
    }, kWaitFollowStandin));

    const std::unique_ptr<InputMonitor> native = InputMonitor::makeNative();
    // The monitor stays owned by this test, so it is taken out again at the end, after the guide
    // has closed and before the pointer frees it.
    InputMonitor::setForTesting(native.get());
    GuideStep step;
    step.id = 1;
    step.say = "Click Send";
    step.target = send;
    GuideState& s = Guide::state();
    s.setPhase(GuideState::Phase::showing);
    s.setSteps({step});
    // With the last steps showing, crossing off the only one ends the guide instead of leading to
    // another look.
    s.last = true;
    Guide::Windows windows;
    GuideFollow::install(windows);
    Guide::setWindows(windows);
    Guide::watchForYou();
    ASSERT_EQ(native->reach(), InputMonitor::Reach::global);

    const QPoint at = send->center().toPoint();
    ASSERT_TRUE(xdotool(server.display(), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.phase() == GuideState::Phase::done; }, kWaitFollowStandin));
    EXPECT_TRUE(s.steps()[0].done);
    EXPECT_EQ(s.say(), "All done.");
    EXPECT_EQ(TestHome::logLines("guide: step"), QStringList{"guide: step 1 done"});
    EXPECT_FALSE(GuideFollow::watching());
    Guide::close();
    InputMonitor::setForTesting(nullptr);
}
