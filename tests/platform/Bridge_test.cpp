/*
 * Runs the native desktop services against a real but private X server: finding and activating
 * apps, resizing another program's window, sending keys and watching them. Desktop starts the
 * server and points DISPLAY at it, so each test starts it before making a service. ClaudeStandin
 * plays the foreign program, and its dump, a picture count followed by its text, shows what really
 * arrived there. Tests skip themselves when the server or xdotool is not to be had. The
 * ClaudeMatch cases need no server; they check the rules that tell which program is the Claude
 * app.
 */
#include "platform/AppRegistry.h"
#include "platform/Clipboard.h"
#include "platform/ClaudeMatch.h"
#include "platform/ForeignWindows.h"
#include "platform/InputMonitor.h"
#include "platform/KeySynth.h"
#include "platform/linux/InputMonitorX11.h"

#include "support/ClaudeStandin.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20000;  // a bound on events; nothing here waits for time to pass

// A managed private desktop that the services reach through DISPLAY.
class Desktop {
public:
    // DISPLAY is set only once the server and its window manager are up, since the display's name
    // is not known earlier. On failure the environment keeps its old DISPLAY, and missing() gives
    // the text for the skip message.
    bool start()
    {
        if (!m_server.startWithWindowManager()) return false;
        m_display = std::make_unique<ScopedEnv>("DISPLAY", m_server.display().toUtf8());
        return true;
    }
    QString display() const { return m_server.display(); }
    QString missing() const { return m_server.missing(); }

private:
    Xvfb m_server;
    ScopedEnv m_session{"XDG_SESSION_TYPE", "x11"};
    // Declared after the server and so destroyed before it: DISPLAY stops naming the server before
    // that goes away.
    std::unique_ptr<ScopedEnv> m_display;
};

// Asks for the running apps afresh on each call, so it can be polled while a window is still
// appearing. Gives nothing when no app has that pid.
std::optional<AppRegistry::App> appOf(AppRegistry& apps, qint64 pid)
{
    for (const AppRegistry::App& app : apps.running())
        if (app.pid == pid) return app;
    return std::nullopt;
}

}  // namespace

TEST(ClaudeMatch, RulesMatchClassProgramOrTitleWithoutCase)
{
    struct Case {
        const char* rules;
        const char* windowClass;
        const char* exe;
        const char* title;
        bool matches;
    };
    // Rules are split at semicolons and one match is enough: in the second row the class differs
    // but the program fits. Class and program must match whole, so "claude" does not satisfy
    // "exe=claude-desktop", while a title only has to contain the words. A rule with an empty
    // value matches nothing, not even an empty class, and unknown rules are passed over.
    const Case cases[] = {
        {"class=Claude;exe=claude-desktop", "claude", "", "", true},
        {"class=Claude;exe=claude-desktop", "Other", "Claude-Desktop", "", true},
        {"class=Claude;exe=claude-desktop", "Other", "claude", "Claude", false},
        {"title=chat with", "X", "x", "My CHAT WITH you", true},
        {" class = Nope ", "Claude", "claude-desktop", "Claude", false},
        {"class=", "", "", "", false},
        {"nonsense;also=bad", "Claude", "claude-desktop", "Claude", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClaudeMatch(QString::fromUtf8(c.rules)).matches(c.windowClass, c.exe, c.title), c.matches) << c.rules;
}

TEST(ClaudeMatch, TheEnvironmentComesBeforeTheFallback)
{
    {
        // Rules from the environment replace the built-in ones instead of adding to them, so the
        // class "Claude" no longer matches here.
        ScopedEnv set("VESK_CLAUDE_APP", "title=Tavern");
        EXPECT_TRUE(ClaudeMatch::current().matches("Other", "other", "The Tavern"));
        EXPECT_FALSE(ClaudeMatch::current().matches("Claude", "", ""));
    }
    // An empty variable counts as not set, which brings the built-in rules back. Tests further
    // down use this to be independent of the environment they run in.
    ScopedEnv unset("VESK_CLAUDE_APP", "");
    EXPECT_TRUE(ClaudeMatch::current().matches("Claude", "", ""));
    EXPECT_TRUE(ClaudeMatch::current().matches("", "claude-desktop", ""));
}

TEST(AppRegistry, TheStandInIsTheClaudeAppAndComesToTheFront)
{
    Desktop desktop;
    if (!desktop.start()) GTEST_SKIP() << desktop.missing().toStdString();
    ScopedEnv rules("VESK_CLAUDE_APP", "");
    const auto apps = AppRegistry::makeNative();
    ASSERT_TRUE(apps->available());
    // The front as the registry announced it, not as asked afresh.
    qint64 announced = 0;
    QObject::connect(apps.get(), &AppRegistry::frontmostChanged, [&] {
        const auto front = apps->frontmost();
        announced = front ? front->pid : 0;
    });

    ClaudeStandin first(desktop.display());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*apps, first.pid()).has_value(); }, kWait));
    const AppRegistry::App claude = *appOf(*apps, first.pid());
    EXPECT_EQ(claude.id, ClaudeMatch::appId);
    EXPECT_EQ(claude.name, "Claude");
    EXPECT_EQ(apps->find(ClaudeMatch::appId), claude);
    EXPECT_TRUE(apps->isRunning(first.pid()));
    EXPECT_FALSE(apps->isRunning(QCoreApplication::applicationPid()));  // no window of ours here
    EXPECT_TRUE(apps->dockPids().isEmpty());

    // A second window takes the front; activating the first brings it back.
    ClaudeStandin second(desktop.display());
    // The second must be known to be in front before the first is activated. Otherwise the
    // announced pid could still be the first's, and the wait below would pass without the
    // activation doing anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced == second.pid(); }, kWait));
    ASSERT_TRUE(apps->activate(claude));
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced == first.pid(); }, kWait));
    ASSERT_TRUE(apps->frontmost());
    EXPECT_EQ(apps->frontmost()->pid, first.pid());
}

TEST(AppRegistry, WithAnotherMatcherTheStandInIsKnownByItsClass)
{
    Desktop desktop;
    if (!desktop.start()) GTEST_SKIP() << desktop.missing().toStdString();
    ScopedEnv rules("VESK_CLAUDE_APP", "class=Nope");
    const auto apps = AppRegistry::makeNative();
    ClaudeStandin claude(desktop.display());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*apps, claude.pid()).has_value(); }, kWait));
    EXPECT_EQ(appOf(*apps, claude.pid())->id, "Claude");
    EXPECT_FALSE(apps->find(ClaudeMatch::appId));
}

TEST(ForeignWindows, TheStandInsWindowIsMade910Wide)
{
    Desktop desktop;
    if (!desktop.start()) GTEST_SKIP() << desktop.missing().toStdString();
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    const auto windows = ForeignWindows::makeNative();
    ClaudeStandin claude(desktop.display());
    // Taken in and placed by the window manager first: until then its frame is read at
    // the window's own place without decorations, or half-way through the move.
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(desktop.display(), QStringLiteral("Claude")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows->mainWindow(claude.pid()).has_value(); }, kWait));
    const ForeignWindows::Window before = *windows->mainWindow(claude.pid());
    EXPECT_EQ(before.title, "Claude");
    EXPECT_FALSE(before.minimised);
    // The window must start at another width, or the resize below would prove nothing.
    EXPECT_NE(before.frame.width(), 910);

    EXPECT_TRUE(windows->setWidth(claude.pid(), 910));
    // Read straight after the call with no wait: once setWidth returns true the new width must
    // already show, with the top left corner and the height unchanged.
    const ForeignWindows::Window after = *windows->mainWindow(claude.pid());
    EXPECT_EQ(after.frame.width(), 910);
    EXPECT_EQ(after.frame.topLeft(), before.frame.topLeft());
    EXPECT_EQ(after.frame.height(), before.frame.height());

    // This process has no window on the private desktop, so there is nothing to find or resize.
    EXPECT_FALSE(windows->mainWindow(QCoreApplication::applicationPid()));
    EXPECT_FALSE(windows->setWidth(QCoreApplication::applicationPid(), 910));
}

TEST(KeySynth, CtrlVPastesTheClipboardAndBackspacesTakeCharactersAway)
{
    Desktop desktop;
    if (!desktop.start()) GTEST_SKIP() << desktop.missing().toStdString();
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    const auto keys = KeySynth::makeNative();
    const auto clipboard = Clipboard::makeNative();
    ASSERT_TRUE(keys->available());
    ClaudeStandin claude(desktop.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(desktop.display(), QStringLiteral("Claude")));

    clipboard->setText(QStringLiteral("pasted words"));
    ASSERT_TRUE(keys->paste());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\npasted words"))) << claude.dump().toStdString();
    // Three characters fewer: "pasted words" becomes "pasted wo".
    ASSERT_TRUE(keys->backspaces(3));
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\npasted wo"))) << claude.dump().toStdString();

    // A picture lands in the strip, the words stay.
    QImage image(4, 3, QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, so they are filled before encoding.
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    clipboard->setContent({{QStringLiteral("image/png"), png}});
    ASSERT_TRUE(keys->paste());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("1 pictures\npasted wo"))) << claude.dump().toStdString();
}

TEST(KeySynth, HeldKeysFollowTheProgramsOwnAndKeysTypedAfterTheReleaseAreTheUsers)
{
    Desktop desktop;
    if (!desktop.start()) GTEST_SKIP() << desktop.missing().toStdString();
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    ClaudeStandin claude(desktop.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(desktop.display(), QStringLiteral("Claude")));
    // The monitor is told its display directly and reports each key with whether it was withheld
    // and whether the program itself sent it.
    InputMonitorX11 monitor;
    ASSERT_TRUE(monitor.start(desktop.display()));
    QList<InputMonitor::KeyDown> seen;
    QObject::connect(&monitor, &InputMonitorX11::keyDown, [&](const InputMonitor::KeyDown& k) { seen << k; });
    const auto keys = KeySynth::makeNative();
    // True once the newest key seen has this text and is not a withheld one, so a key still caught
    // by the hold does not count as typed.
    const auto typed = [&](const QString& text) {
        return QTest::qWaitFor([&] { return !seen.isEmpty() && seen.last().text == text && !seen.last().withheld; }, kWait);
    };
    ASSERT_TRUE(xdotool(desktop.display(), {"type", "ab"}));
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nab"))) << claude.dump().toStdString();

    // Held, the keys typed wait for the program's Backspace, and come after it.
    ASSERT_TRUE(keys->hold());
    ASSERT_TRUE(xdotool(desktop.display(), {"type", "cd"}));
    // xdotool is done with the server as it ends: both keys went to the hold.
    ASSERT_TRUE(keys->backspaces(1));
    keys->release();
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nacd"))) << claude.dump().toStdString();
    ASSERT_TRUE(typed(QStringLiteral("d")));
    // The key came out through the release, yet the user typed it, so it must not be marked as the
    // program's own.
    EXPECT_FALSE(seen.last().ours);

    // With none held, the Backspace is the last key out; the user's next one is still theirs.
    ASSERT_TRUE(keys->hold());
    ASSERT_TRUE(keys->backspaces(1));
    keys->release();
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nac"))) << claude.dump().toStdString();
    // Waits until the monitor has seen the program's own Backspace, so that the "e" typed next is
    // judged after it and the mark cannot carry over to the user's key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty() && seen.last().code() == 51 && seen.last().ours; }, kWait));
    ASSERT_TRUE(xdotool(desktop.display(), {"type", "e"}));
    ASSERT_TRUE(typed(QStringLiteral("e")));
    EXPECT_FALSE(seen.last().ours);
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nace"))) << claude.dump().toStdString();
}

TEST(AppRegistry, WithoutAnX11ServerThereAreNoApps)
{
    // Set before the services are made. They can still be created without a display, but report
    // themselves unavailable and answer with empty results or false.
    ScopedEnv display("DISPLAY", "");
    const auto apps = AppRegistry::makeNative();
    EXPECT_FALSE(apps->available());
    EXPECT_TRUE(apps->running().isEmpty());
    EXPECT_FALSE(apps->frontmost());
    EXPECT_FALSE(apps->activate({1, "x", "x"}));
    EXPECT_FALSE(ForeignWindows::makeNative()->mainWindow(1));
    EXPECT_FALSE(KeySynth::makeNative()->available());
    EXPECT_FALSE(KeySynth::makeNative()->paste());
}
