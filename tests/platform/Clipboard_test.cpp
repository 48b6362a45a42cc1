/*
 * Checks that clipboard contents can be saved, overwritten and put back unchanged, and that the
 * change counter follows writes by this program and by others. Each X11 test starts its own Xvfb
 * display, connects to it and builds an X11Clipboard on that connection, while a second party on
 * the same display plays the other program as owner or reader. Changes made elsewhere arrive as
 * events, so the tests wait for the counter to move before checking what it led to. The last test
 * runs a similar sequence on FakeClipboard, without a display.
 */
#include "platform/Clipboard.h"

#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11Connection.h"
#include "support/ClaudeStandin.h"
#include "support/FakeClipboard.h"
#include "support/XSelection.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitClipboard = 20000;  // a bound on events; nothing here waits for time to pass

using Content = Clipboard::Content;

const QByteArray kPng = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de");

// The formats of a content, in order, as (type, bytes) pairs.
QList<QPair<QByteArray, QByteArray>> pairs(const Content& content)
{
    // Order is kept, so the owner is given the formats in the same sequence as the content lists
    // them.
    QList<QPair<QByteArray, QByteArray>> list;
    for (const auto& f : content) list.append({f.type.toLatin1(), f.bytes});
    return list;
}

}  // namespace

TEST(Clipboard, ATwoFormatClipboardIsSavedReplacedAndRestoredByteForByte)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    const auto x11 = X11Connection::open(server.display());
    ASSERT_TRUE(x11);
    X11Clipboard clipboard(x11);

    const Content two{{QStringLiteral("image/png"), kPng},
                      {QStringLiteral("text/uri-list"), QByteArray("file:///tmp/a%20b.png\r\n")}};
    // Declared outside the block to outlive the owner: by the comparison the other program is
    // gone, so save() must have fetched the bytes themselves.
    Content saved;
    {
        // Another program holds both formats; ours asks it for each.
        XSelection::Owner other(server.display(), pairs(two));
        saved = clipboard.save();
    }
    EXPECT_EQ(saved, two);
    EXPECT_FALSE(clipboard.owning());

    clipboard.setText(QStringLiteral("in between"));
    EXPECT_EQ(XSelection::read(server.display(), "UTF8_STRING"), QByteArray("in between"));
    EXPECT_EQ(XSelection::read(server.display(), "image/png"), std::nullopt);

    clipboard.restore(saved);
    // Every program reading the clipboard now gets the saved bytes back.
    EXPECT_EQ(XSelection::read(server.display(), "image/png"), kPng);
    EXPECT_EQ(XSelection::read(server.display(), "text/uri-list"), QByteArray("file:///tmp/a%20b.png\r\n"));
    // Restoring replaces the whole content, so the text set in between must no longer be offered.
    EXPECT_EQ(XSelection::read(server.display(), "UTF8_STRING"), std::nullopt);
    EXPECT_EQ(clipboard.save(), two);
}

TEST(Clipboard, TheCounterMovesOnOurWritesAndAnotherProgramsAndStaysOtherwise)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    const auto x11 = X11Connection::open(server.display());
    ASSERT_TRUE(x11);
    X11Clipboard clipboard(x11);

    // The starting value is not assumed to be zero; later checks are relative to it.
    const qint64 start = clipboard.changeCount();
    clipboard.setText(QStringLiteral("ours"));
    const qint64 afterOurs = clipboard.changeCount();
    EXPECT_EQ(afterOurs, start + 1);
    EXPECT_EQ(clipboard.text(), "ours");
    // Reading changes nothing, and neither does our own ownership coming back from the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return XSelection::read(server.display(), "UTF8_STRING") == "ours"; }, kWaitClipboard));
    EXPECT_EQ(clipboard.changeCount(), afterOurs);
    EXPECT_EQ(clipboard.save(), Clipboard::textContent(QStringLiteral("ours")));
    EXPECT_EQ(clipboard.changeCount(), afterOurs);

    XSelection::Owner other(server.display(), {{"UTF8_STRING", "theirs"}});
    // The other program's takeover is only noticed once events run, hence the wait. The exact
    // check after it catches one takeover being counted twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.changeCount() > afterOurs; }, kWaitClipboard));
    EXPECT_EQ(clipboard.changeCount(), afterOurs + 1);
    EXPECT_FALSE(clipboard.owning());
    EXPECT_EQ(clipboard.text(), "theirs");
}

TEST(Clipboard, TheCounterMovesWhenTheStandInCopies)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    const auto x11 = X11Connection::open(server.display());
    ASSERT_TRUE(x11);
    X11Clipboard clipboard(x11);
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "0", "copied words"}));
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\ncopied words"))) << claude.dump().toStdString();
    // Taken after the typed words have shown up in the dump, so that the copy keys are what moves
    // the counter.
    const qint64 before = clipboard.changeCount();
    ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+a", "ctrl+c"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.changeCount() > before; }, kWaitClipboard));
    EXPECT_EQ(clipboard.text(), "copied words");
}

TEST(Clipboard, AnOwnerThatDoesNotAnswerReadsAsEmptyAfterABoundedWait)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    const auto x11 = X11Connection::open(server.display());
    ASSERT_TRUE(x11);
    X11Clipboard clipboard(x11, 50);
    XSelection::Owner silent(server.display(), {{"UTF8_STRING", "never sent"}}, false);
    // Waits until the silent owner has been noticed. Without this, the empty results below could
    // simply mean that nobody owned the clipboard yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard.changeCount() > 0; }, kWaitClipboard));
    EXPECT_EQ(clipboard.save(), Content{});
    EXPECT_EQ(clipboard.text(), QString());
    EXPECT_EQ(silent.answered(), 0);
}

TEST(Clipboard, TheDoubleCountsAsTheDesktopDoes)
{
    FakeClipboard fake;
    Clipboard& clipboard = Clipboard::shared();
    clipboard.setText(QStringLiteral("one"));
    EXPECT_EQ(clipboard.changeCount(), 1);
    EXPECT_EQ(clipboard.text(), "one");
    const Content saved = clipboard.save();
    fake.copiedElsewhere({{QStringLiteral("image/png"), kPng}});
    EXPECT_EQ(clipboard.changeCount(), 2);
    // An image alone has no text form, so text() is empty although the clipboard is not.
    EXPECT_EQ(clipboard.text(), QString());
    clipboard.restore(saved);
    EXPECT_EQ(clipboard.text(), "one");
    EXPECT_EQ(clipboard.changeCount(), 3);
    // The counter reaches 3 through setText, the outside copy and restore, but only setText and
    // restore are the program's own writes, which gives 2.
    EXPECT_EQ(fake.writes, 2);
}
