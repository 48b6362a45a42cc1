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

// The desktop and its bus, the stand-in in front, and a live expander over a few lenses.
class ExpanderOnDesktop : public ::testing::Test {
protected:
    Xvfb server;
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
    std::unique_ptr<ScopedEnv> display;
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<ClaudeStandin> claude;
    QTemporaryDir shipped;
    std::unique_ptr<Expander> expander;

    void SetUp() override
    {
        if (!server.startWithWindowManager()) {
            if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
            FAIL() << "no X server";
        }
        if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
        display = std::make_unique<ScopedEnv>("DISPLAY", server.display().toUtf8());
        bus = std::make_unique<AccessibilityBus>(server.display());
        ASSERT_TRUE(bus->ok()) << bus->error().toStdString();
        claude = std::make_unique<ClaudeStandin>(server.display());
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n")));
        ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto app = AppRegistry::shared().frontmost();
            return app && app->pid == claude->pid() && app->id == ClaudeMatch::appId;
        }, kWaitExpanderOnDesktop));
        ASSERT_TRUE(QTest::qWaitFor([] { return PermissionProbe::shared().accessibility(); }, kWaitExpanderOnDesktop));

        lens("standup", "# standup\n\n> Daily update\n\nDone: shipped the lenses\n");
        lens("concise", "# concise\n\n> Short answers\n\nOnly what I asked for.\n");
        lens("review", "# review\n\n> Review my change\n\nReview this change for bugs.\n");
        Paster::resetForTesting();
        expander = std::make_unique<Expander>(LensStore(shipped.path()), true);
        ASSERT_TRUE(expander->installed());
        ASSERT_EQ(InputMonitor::shared().reach(), InputMonitor::Reach::global);
    }
    void TearDown() override { expander.reset(); }

    void lens(const QString& name, const QByteArray& text)
    {
        QFile file(shipped.filePath(name + ".md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Empties the box (the keys pass through the expander as any other).
    void clearBox()
    {
        ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n"), kWaitExpanderOnDesktop)) << claude->dump().toStdString();
    }
};

}  // namespace

TEST_F(ExpanderOnDesktop, TypingTheAbbreviationLeavesTheLensInTheBox)
{
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "hi ;standup"}));
    EXPECT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\nhi Done: shipped the lenses"), kWaitExpanderOnDesktop))
        << claude->dump().toStdString();
    EXPECT_EQ(expander->bufferForTesting(), "");

    // Typing on past the abbreviation, at a person's pace and at a fast typist's: the
    // abbreviation goes, the lens comes, and the keys typed meanwhile follow it in order.
    for (const char* delay : {"80", "20"}) {
        SCOPED_TRACE(delay);
        clearBox();
        ASSERT_TRUE(xdotoolLive(server.display(), {"type", "--delay", delay, "a ;concise bcd"}));
        EXPECT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\na Only what I asked for. bcd"), kWaitExpanderOnDesktop))
            << claude->dump().toStdString();
    }
}

TEST_F(ExpanderOnDesktop, EachAbbreviationOfABurstExpandsInItsTurn)
{
    // Typed as fast as keys go, and a little slower, so that the hold takes some of the
    // keys: every key typed while a lens goes in waits and follows it, and an
    // abbreviation among them expands in its turn. The "v" of ";review" is now and then
    // still down as a lens's paste key goes out.
    const QString concise = QStringLiteral("Only what I asked for."), review = QStringLiteral("Review this change for bugs.");
    const QList<std::pair<const char*, QString>> bursts{
        {"a ;concise bcdefghijklmnopqrstuvwxyz ;review q", "a " + concise + " bcdefghijklmnopqrstuvwxyz " + review + " q"},
        {";concise;concise;concise", concise + concise + concise},
        {"x ;concise;review y", "x " + concise + review + " y"},
    };
    for (const char* delay : {"0", "0", "0", "1", "2", "5"}) {
        for (const auto& [typed, expected] : bursts) {
            SCOPED_TRACE(typed);
            clearBox();
            ASSERT_TRUE(xdotoolLive(server.display(), {"type", "--delay", delay, typed}));
            EXPECT_TRUE(claude->waitForDump("0 pictures\n" + expected, kWaitExpanderOnDesktop))
                << "at " << delay << " ms: " << claude->dump().toStdString();
            if (HasFailure()) return;
        }
    }
}
