// Claude's message box read and focused over the desktop's accessibility bus,
// on the stand-in chat app under a private X server with a window manager.
#include "paste/PasterPrompt.h"
#include "platform/Accessibility.h"
#include "platform/AccessibilityNames.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11Connection.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
// One limit for each single wait in this file, in milliseconds. A wait ends as soon as its
// condition holds, so a large value slows down a failing run and not a passing one.
constexpr int kWaitPasterStandin = 60000;  // a bound on events; nothing here waits for time to pass

// Turns a callback-style call into a plain return value: ask is handed a callback that stores the
// answer, and the event loop runs until it has arrived. std::nullopt means that no answer came
// within the limit, which is different from an answer that is itself empty.
template <class T>
std::optional<T> answer(const std::function<void(std::function<void(const T&)>)>& ask)
{
    std::optional<T> got;
    ask([&](const T& value) { got = value; });
    if (!QTest::qWaitFor([&] { return got.has_value(); }, kWaitPasterStandin)) return std::nullopt;
    return got;
}

// Reads part of the app's tree and waits for it. On a timeout the result is an empty snapshot, so
// callers that poll use elements.value(0), which then yields a default element with an empty name
// instead of reading out of range.
A::Snapshot snapshot(qint64 pid, A::Start start, unsigned fields = 0)
{
    A::Limits limits;
    limits.fields = fields;
    return answer<A::Snapshot>([&](auto done) { A::shared().read(pid, start, limits, done); }).value_or(A::Snapshot{});
}

// Asks again until the app's window is on the bus (it registers once it runs).
bool waitForTree(qint64 pid)
{
    bool found = false;
    bool asking = false;
    // qWaitFor calls this condition again and again while it runs the event loop. The asking flag
    // keeps one read in flight at a time, and an empty answer clears it, so the next round asks
    // anew. One element is enough to show that the window is there.
    return QTest::qWaitFor([&] {
        if (!found && !asking) {
            asking = true;
            A::Limits limits;
            limits.elements = 1;
            A::shared().read(pid, A::Start::activeWindow, limits, [&](const A::Snapshot& s) {
                asking = false;
                found = !s.isEmpty();
            });
        }
        return found;
    }, kWaitPasterStandin);
}

// Exact match on the name; the first element in snapshot order wins if several share it. The
// element is returned as a copy.
std::optional<A::Element> named(const A::Snapshot& s, const QString& name)
{
    for (const A::Element& e : s.elements)
        if (e.name == name) return e;
    return std::nullopt;
}

// The fallback text differs from the outcomes the tests expect, so a timeout shows up in the
// failure message as what it was.
QString focusPrompt(qint64 pid)
{
    return answer<QString>([&](auto done) { PasterPrompt::focusPrompt(pid, done); }).value_or(QStringLiteral("no answer"));
}

// Two kinds of nothing are folded into one here: no answer in time, and an answer saying that
// there is no size. Both come back as std::nullopt.
std::optional<int> composerSize(qint64 pid)
{
    return answer<std::optional<int>>([&](auto done) { PasterPrompt::composerSize(pid, [done](std::optional<int> n) { done(n); }); })
        .value_or(std::nullopt);
}

// A small real picture encoded in memory: the buffer writes straight into bytes, so the array
// holds the PNG data once save returns.
QByteArray png()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Walks through the outcomes of focusPrompt in the order in which they can occur, then types and
// pastes into the box. The server comes first, the bus next and the app last, since each needs the
// one before; leaving the test destroys them in the reverse order.
TEST(PasterOnTheStandin, FocusesReadsAndMeasuresTheMessageBox)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    // xdotool's key presses further down go to the window that has the X focus, so the app's
    // window has to get it first.
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    const qint64 pid = claude.pid();
    ASSERT_TRUE(waitForTree(pid));
    // The remembered box outlives a single test. One left over from earlier could turn the first
    // answer below into something other than "found and focused".
    PasterPrompt::forgetPromptForTesting();

    // The stand-in gives its box the focus; move it to Send first.
    const A::Snapshot window = snapshot(pid, A::Start::activeWindow, A::fieldFrame);
    EXPECT_EQ(AccessibilityNames::role(window.start()), "AXWindow");
    const auto send = named(window, QStringLiteral("Send"));
    ASSERT_TRUE(send);
    EXPECT_EQ(AccessibilityNames::role(*send), "AXButton");
    ASSERT_TRUE(send->frame);
    EXPECT_TRUE(window.start().frame->contains(*send->frame));
    // The round trip from a position back to an element: asking what lies at the centre of Send's
    // frame has to give the same handle that the tree read gave.
    const auto at = answer<A::Snapshot>([&](auto done) { A::shared().elementAt(pid, send->frame->center(), 1500, done); });
    ASSERT_TRUE(at && !at->isEmpty());
    EXPECT_EQ(at->start().handle, send->handle);
    const auto moved = answer<bool>([&](auto done) { A::shared().setFocus(send->handle, 1500, done); });
    ASSERT_TRUE(moved && *moved);
    // The focus is read back over the bus until it has really arrived on Send. Without this wait
    // focusPrompt could still see the box focused and answer "already focused".
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot(pid, A::Start::focused).elements.value(0).name == "Send"; }, kWaitPasterStandin));

    // Nothing is remembered and a button has the focus, so the box can only come from a search of
    // the window.
    EXPECT_EQ(focusPrompt(pid), "found and focused");
    ASSERT_TRUE(PasterPrompt::lastPrompt());
    const auto focused = answer<std::optional<A::Element>>([&](auto done) { PasterPrompt::focusedElement(pid, done); });
    ASSERT_TRUE(focused && *focused);
    EXPECT_EQ(PasterPrompt::describe(*focused), "AXTextArea / Prompt");
    // Asked a second time with nothing changed, the call finds the focus on the box already and
    // reports just that.
    EXPECT_EQ(focusPrompt(pid), "already focused");

    // The focus leaves the box once more, but now the box is remembered. That is the one
    // difference from the first call, and it changes the answer to "focus restored".
    ASSERT_TRUE(answer<bool>([&](auto done) { A::shared().setFocus(send->handle, 1500, done); }).value_or(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot(pid, A::Start::focused).elements.value(0).name == "Send"; }, kWaitPasterStandin));
    EXPECT_EQ(focusPrompt(pid), "focus restored");

    // What a user types lands in the box the paster reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot(pid, A::Start::focused).elements.value(0).name == "Prompt"; }, kWaitPasterStandin));
    // The keys land wherever the focus is at this moment, which is why the wait above must have
    // seen Prompt focused first.
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "0", "typed words"}));
    // The dump is the app's own account: the number of pictures on one line, then the text.
    // Waiting for it ensures that the words have arrived before promptText reads them over the
    // bus.
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\ntyped words"))) << claude.dump().toStdString();
    EXPECT_EQ(answer<std::optional<QString>>([&](auto done) { PasterPrompt::promptText(pid, done); }).value_or(std::nullopt),
              QString("typed words"));

    // A pasted picture shows as one more element of the composer.
    const auto before = composerSize(pid);
    ASSERT_TRUE(before);
    // More than one element shows that the count starts above the box and takes in its
    // surroundings.
    EXPECT_GT(*before, 1);
    const auto x11 = X11Connection::open(server.display());
    ASSERT_TRUE(x11);
    X11Clipboard clipboard(x11);
    // On X11 the owner of the clipboard hands over the data at the moment another program pastes.
    // The clipboard object therefore has to live until the dump below reports the picture.
    clipboard.setContent({{QStringLiteral("image/png"), png()}});
    ASSERT_TRUE(xdotool(server.display(), {"key", "ctrl+v"}));
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("1 pictures\ntyped words"))) << claude.dump().toStdString();
    EXPECT_EQ(composerSize(pid), *before + 1);
}

// Only reads the menu bar and sends no keys, so this test needs neither xdotool nor a focused
// window.
TEST(PasterOnTheStandin, EditPasteReportsItsKeyBinding)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    const qint64 pid = claude.pid();
    ASSERT_TRUE(waitForTree(pid));

    // On the accessibility bus a key binding belongs to an element's actions, so these have to be
    // requested for the check of keyBinding below.
    const A::Snapshot bar = snapshot(pid, A::Start::menuBar, A::fieldActions);
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(AccessibilityNames::role(bar.start()), "AXMenuBar");
    QStringList titles;
    // The children are indexes into the snapshot's own element list, not handles, so they mean
    // something only together with this snapshot.
    for (int child : bar.start().children) titles << AccessibilityNames::title(bar.elements[child]);
    EXPECT_EQ(titles, (QStringList{"File", "Edit"}));  // no system menu to skip
    // The second title is Edit, as just checked. If it were missing, value(1) would give index 0,
    // and the role check below would fail instead of the lookup running out of range.
    const A::Element& edit = bar.elements[bar.start().children.value(1)];
    EXPECT_EQ(AccessibilityNames::role(edit), "AXMenuBarItem");

    // Edit › Paste, below the menu the bar item holds.
    std::optional<A::Element> paste;
    // Climbs from each element named Paste through the parent indexes until it meets Edit. The
    // climb ends at index 0, the root, so a Paste below some other menu finishes with up at 0 and
    // is not taken.
    for (const A::Element& e : bar.elements) {
        if (e.name != "Paste") continue;
        int up = e.parent;
        while (up > 0 && bar.elements[up].name != "Edit") up = bar.elements[up].parent;
        if (up > 0) paste = e;
    }
    ASSERT_TRUE(paste);
    EXPECT_EQ(AccessibilityNames::role(*paste), "AXMenuItem");
    EXPECT_EQ(paste->keyBinding, "<Control>v");
    // Worked example of the conversion: "<Control>v" becomes the key "V" in upper case, with both
    // other values 0.
    EXPECT_EQ(AccessibilityNames::menuKey(paste->keyBinding), (AccessibilityNames::MenuKey{"V", 0, 0}));
    EXPECT_TRUE(AccessibilityNames::enabled(*paste));
    const auto undo = named(bar, QStringLiteral("Undo"));
    ASSERT_TRUE(undo);
    // Paste is enabled and Undo is not, within the same snapshot, so enabled() must be reading
    // each element's own state.
    EXPECT_FALSE(AccessibilityNames::enabled(*undo));
}
