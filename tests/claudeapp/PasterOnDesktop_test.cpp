// Pastes into the stand-in chat app on a private X server with a window
// manager and the accessibility bus, through the real platform services.
#include "paste/Paster.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterPrompt.h"
#include "paste/PasterSend.h"
#include "platform/Accessibility.h"
#include "platform/AppRegistry.h"
#include "platform/ClaudeMatch.h"
#include "platform/Clipboard.h"
#include "platform/PermissionProbe.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kPasteWait = 60000;  // a bound on events; nothing here waits for time to pass

QByteArray png(Qt::GlobalColor colour)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The desktop, its bus and the stand-in in front with its box focused.
class OnDesktop : public ::testing::Test {
protected:
    Xvfb server;
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
    std::unique_ptr<ScopedEnv> display;
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<ClaudeStandin> claude;

    // False (with the test skipped or failed) when the desktop could not be set up.
    bool start(const QStringList& standinOptions = {})
    {
        if (!server.startWithWindowManager()) return false;
        display = std::make_unique<ScopedEnv>("DISPLAY", server.display().toUtf8());
        bus = std::make_unique<AccessibilityBus>(server.display());
        EXPECT_TRUE(bus->ok()) << bus->error().toStdString();
        if (!bus->ok()) return false;
        claude = std::make_unique<ClaudeStandin>(server.display(), standinOptions);
        EXPECT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n")));
        EXPECT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
        // In front as the registry sees it, and its box on the bus with the focus.
        const bool front = QTest::qWaitFor([&] {
            const auto app = AppRegistry::shared().frontmost();
            return app && app->pid == claude->pid() && app->id == ClaudeMatch::appId;
        }, kPasteWait);
        EXPECT_TRUE(front);
        EXPECT_TRUE(QTest::qWaitFor([] { return PermissionProbe::shared().accessibility(); }, kPasteWait));
        bool focused = false;
        bool asking = false;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (!focused && !asking) {
                asking = true;
                PasterPrompt::focusPrompt(claude->pid(), [&](const QString& word) {
                    asking = false;
                    focused = word == QLatin1String("already focused");
                });
            }
            return focused;
        }, kPasteWait));
        Paster::resetForTesting();
        return front && focused;
    }

    void sendTwo(bool fallback)
    {
        std::optional<QString> result;
        PasterSend::pastePicturesAndText({png(Qt::red), png(Qt::blue)}, QStringLiteral("see both"),
                                     [&](const QString& r) { result = r; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, kPasteWait));
        EXPECT_EQ(claude->dump(), "2 pictures\nsee both");
        EXPECT_TRUE(result->endsWith("ms")) << result->toStdString();
        QStringList expected;
        if (fallback) expected << "send: Claude showed nothing for 2 files at once; pasting them one by one";
        expected << "send: 2 pictures + 8 characters in " + *result;
        EXPECT_EQ(TestHome::logLines("send:"), expected);
    }
};

}  // namespace

TEST_F(OnDesktop, ATextLandsThroughEditPasteAndTheClipboardComesBack)
{
    if (!start()) {
        if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
        return;
    }
    Clipboard::shared().setText(QStringLiteral("earlier words"));
    PasterDelivery::pasteIntoClaude(QStringLiteral("hello there"));
    ASSERT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\nhello there"), kPasteWait)) << claude->dump().toStdString();
    // The press is answered once the app has taken it.
    EXPECT_TRUE(QTest::qWaitFor([] { return TestHome::logLines().contains("pressed Edit > Paste"); }, kPasteWait))
        << TestHome::logLines().join('\n').toStdString();
    const QStringList lines = TestHome::logLines();
    EXPECT_FALSE(lines.contains("no Paste menu item, sent ⌘V"));
    // A second later the user's text is back.
    EXPECT_TRUE(QTest::qWaitFor([] { return Clipboard::shared().text() == "earlier words"; }, kPasteWait))
        << Clipboard::shared().text().toStdString();
}

TEST_F(OnDesktop, TwoPicturesAndWordsInOneGo)
{
    if (!start()) {
        if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
        return;
    }
    sendTwo(false);
}

TEST_F(OnDesktop, WhenFilesShowNothingThePicturesGoOneByOne)
{
    if (!start({QStringLiteral("--no-files")})) {
        if (!server.missing().isEmpty()) GTEST_SKIP() << server.missing().toStdString();
        return;
    }
    sendTwo(true);
}
