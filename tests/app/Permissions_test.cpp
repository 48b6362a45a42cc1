/*
 * Drives Permissions through a fake probe whose two grants, accessibility and screen capture, the
 * tests flip by hand. After a flip, check() compares the probe with the last known state, emits
 * the change signals and starts or stops the recheck. fix() turns a missing or named permission
 * into requests on the probe, which records them for the assertions. The probe is created first
 * and goes away last in each test.
 */
#include "app/Permissions.h"

#include "support/FakePermissionProbe.h"
#include "support/LogLines.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Permissions, CreationReadsBothAndLogsNothing)
{
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    Permissions p(probe);
    EXPECT_TRUE(p.accessibility());
    EXPECT_FALSE(p.screen());
    EXPECT_FALSE(p.sentToSettings());
    EXPECT_TRUE(p.recheckRunning());  // screen capture is missing
    // Grants found at construction are the starting point, not a change, so they leave no log
    // line.
    EXPECT_TRUE(TestHome::logLines().isEmpty());
}

TEST(Permissions, GrantAndRevokeLogOnceAndTellTheScreenshotKeys)
{
    FakePermissionProbe probe;
    Permissions p(probe);
    QSignalSpy access(&p, &Permissions::accessibilityChanged);
    QSignalSpy screen(&p, &Permissions::screenChanged);

    p.check();  // unchanged: no line
    probe.setAccessibility(true);
    p.check();
    // The repeated check sees the same grant and must add neither a log line nor a signal: five
    // checks in all give two accessibility signals and one screen signal.
    p.check();
    probe.setScreen(true);
    p.check();
    probe.setAccessibility(false);
    p.check();

    // Only accessibility changes reach the log; the screen grant emits its signal but writes no
    // line.
    EXPECT_EQ(TestHome::logLines(), (QStringList{"permissions: Accessibility on", "permissions: Accessibility off"}));
    ASSERT_EQ(access.count(), 2);
    EXPECT_EQ(access[0][0].toBool(), true);
    EXPECT_EQ(access[1][0].toBool(), false);
    ASSERT_EQ(screen.count(), 1);
    EXPECT_EQ(screen[0][0].toBool(), true);
}

TEST(Permissions, TheRecheckRunsWhileOneIsMissingAndStopsWhenBothAreThere)
{
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    Permissions p(probe);
    ASSERT_TRUE(p.recheckRunning());
    // The timers are children of p, so this counts them after construction; repeated checks must
    // not add to that number.
    const int timers = p.findChildren<QTimer*>().size();
    for (int i = 0; i < 5; ++i) p.check();
    EXPECT_EQ(p.findChildren<QTimer*>().size(), timers);  // still exactly one

    probe.setScreen(true);
    p.check();
    EXPECT_FALSE(p.recheckRunning());
    probe.setScreen(false);
    p.check();
    EXPECT_TRUE(p.recheckRunning());
}

TEST(Permissions, AnAnswerThatArrivesLaterIsCheckedAtOnce)
{
    FakePermissionProbe probe;
    Permissions p(probe);
    probe.announceAccessibility(true);
    // No check() comes before this: the announcement alone has to update the state.
    EXPECT_TRUE(p.accessibility());
}

TEST(Permissions, FixAsksForTheRightPermission)
{
    using Pane = PermissionProbe::Pane;
    // With nothing named, fix() takes one missing permission, accessibility first: with both
    // missing, only the accessibility pane opens. A named permission is handled even when it is
    // already granted. Only accessibility raises a prompt; screen capture just opens its pane.
    struct Case {
        const char* name;
        bool accessibility, screen;
        std::optional<Permissions::Which> which;
        int prompts;
        QList<Pane> opened;
        bool sent;
    } cases[] = {
        {"both granted, none named: nothing", true, true, std::nullopt, 0, {}, false},
        {"both missing: accessibility only", false, false, std::nullopt, 1, {Pane::accessibility}, true},
        {"screen missing", true, false, std::nullopt, 0, {Pane::screenCapture}, true},
        {"named though granted", true, true, Permissions::Which::screen, 0, {Pane::screenCapture}, true},
        {"accessibility named", true, true, Permissions::Which::accessibility, 1, {Pane::accessibility}, true},
    };
    for (const Case& c : cases) {
        FakePermissionProbe probe;
        probe.setAccessibility(c.accessibility);
        probe.setScreen(c.screen);
        // Built after the grants are set, because construction reads them; fix() then needs no
        // check() before it.
        Permissions p(probe);
        QSignalSpy sent(&p, &Permissions::sentToSettingsChanged);
        p.fix(c.which);
        EXPECT_EQ(probe.accessibilityRequests(), c.prompts) << c.name;
        EXPECT_EQ(probe.opened(), c.opened) << c.name;
        EXPECT_EQ(p.sentToSettings(), c.sent) << c.name;
        EXPECT_EQ(sent.count(), c.sent ? 1 : 0) << c.name;
    }
}

TEST(Permissions, SentToSettingsStaysOn)
{
    FakePermissionProbe probe;
    Permissions p(probe);
    QSignalSpy sent(&p, &Permissions::sentToSettingsChanged);
    p.fix();
    p.fix();
    probe.setAccessibility(true);
    probe.setScreen(true);
    p.fix();
    // The flag goes one way: neither the grants nor another fix() clears it, and three calls emit
    // a single signal.
    EXPECT_TRUE(p.sentToSettings());
    EXPECT_EQ(sent.count(), 1);
}

TEST(Permissions, ReopenStartsTheProgramAgainAfterThisOneEnds)
{
    FakePermissionProbe probe;
    // reopen() is called without an object or a probe argument, yet the local probe counts the
    // relaunch. The fake must therefore exist before the call.
    Permissions::reopen();
    EXPECT_EQ(probe.relaunches(), 1);
}

TEST(Permissions, ResetCommandTurnsAssistiveTechnologiesOn)
{
    EXPECT_EQ(Permissions::resetCommand(),
              "busctl --user set-property org.a11y.Bus /org/a11y/bus org.a11y.Status IsEnabled b true");
}
