// Typing an abbreviation into the stand-in chat app on a private X server with a
// window manager and the accessibility bus, through the real platform services.
#include "paste/Paster.h"
#include "platform/AppRegistry.h"
#include "platform/ClaudeMatch.h"
#include "platform/InputMonitor.h"
#include "platform/PermissionProbe.h"
#include "prompts/Expander.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
constexpr int kWaitExpanderOnDesktop = 60000;  // a bound on events; nothing here waits for time to pass
}

TEST(ExpanderOnDesktop, TypingTheAbbreviationLeavesTheLensInTheBox)
{
    Xvfb server;
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
    if (!server.startWithWindowManager()) {
        if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
        FAIL() << "no X server";
    }
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    ScopedEnv display{"DISPLAY", server.display().toUtf8()};
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto app = AppRegistry::shared().frontmost();
        return app && app->pid == claude.pid() && app->id == ClaudeMatch::appId;
    }, kWaitExpanderOnDesktop));
    ASSERT_TRUE(QTest::qWaitFor([] { return PermissionProbe::shared().accessibility(); }, kWaitExpanderOnDesktop));

    QTemporaryDir shipped;
    QFile file(shipped.filePath("standup.md"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# standup\n\n> Daily update\n\nDone: shipped the lenses\n");
    file.close();
    QFile concise(shipped.filePath("concise.md"));
    ASSERT_TRUE(concise.open(QIODevice::WriteOnly));
    concise.write("# concise\n\n> Short answers\n\nOnly what I asked for.\n");
    concise.close();
    Paster::resetForTesting();
    Expander expander(LensStore(shipped.path()), true);
    ASSERT_TRUE(expander.installed());
    ASSERT_EQ(InputMonitor::shared().reach(), InputMonitor::Reach::global);

    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "hi ;standup"}));
    EXPECT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nhi Done: shipped the lenses"), kWaitExpanderOnDesktop))
        << claude.dump().toStdString();
    EXPECT_EQ(expander.bufferForTesting(), "");

    // Typing on past the abbreviation, at a person's pace and at a fast typist's: the
    // abbreviation goes, the lens comes, and the keys typed meanwhile follow it in order.
    for (const char* delay : {"80", "20"}) {
        SCOPED_TRACE(delay);
        ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n"), kWaitExpanderOnDesktop)) << claude.dump().toStdString();
        ASSERT_TRUE(xdotoolLive(server.display(), {"type", "--delay", delay, "a ;concise bcd"}));
        EXPECT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\na Only what I asked for. bcd"), kWaitExpanderOnDesktop))
            << claude.dump().toStdString();
    }
}
