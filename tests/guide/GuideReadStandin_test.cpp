// Reading the stand-in chat app's menu bar and window over the desktop's
// accessibility bus, under a private X server with a window manager.
#include "guide/GuideRead.h"
#include "platform/Accessibility.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
constexpr int kWaitGuideReadStandin = 60000;  // a bound on events; nothing here waits for time to pass

// Reads the window through the accessibility service directly, without GuideRead, so that the test
// has frames of its own to compare with. A read that never answers fails the test and gives an
// empty snapshot.
A::Snapshot windowOf(qint64 pid)
{
    std::optional<A::Snapshot> got;
    A::Limits limits;
    limits.fields = A::fieldFrame;
    A::shared().read(pid, A::Start::activeWindow, limits, [&](const A::Snapshot& s) { got = s; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitGuideReadStandin));
    return got.value_or(A::Snapshot{});
}

// Takes the first element of that name that has a frame, and turns the frame into a QRectF to
// match the type of GuideControl::frame.
std::optional<QRectF> frameOf(const A::Snapshot& s, const QString& name)
{
    for (const A::Element& e : s.elements)
        if (e.name == name && e.frame) return QRectF(*e.frame);
    return std::nullopt;
}

// The pointer leads into `controls`, so the list must outlive it and stay unchanged; nullptr means
// no match.
const GuideControl* find(const GuideControls& controls, const QString& role, const QString& label)
{
    for (const GuideControl& c : controls)
        if (c.role == role && c.label == label) return &c;
    return nullptr;
}

}  // namespace

TEST(GuideReadOnTheStandin, ListsItsMenuBoxAndButton)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    const qint64 pid = claude.pid();
    // The window is on the bus once it answers with its button.
    A::Snapshot window;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window = windowOf(pid);
        return frameOf(window, "Send").has_value();
    }, kWaitGuideReadStandin));

    std::optional<GuideRead::Result> got;
    GuideRead::read(pid, {}, [&](const GuideRead::Result& r) { got = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitGuideReadStandin));
    ASSERT_TRUE(got->window);
    // The snapshot was read from the active window down, so its start element is the window
    // itself.
    EXPECT_EQ(*got->window, QRectF(*window.start().frame));

    const GuideControl* file = find(got->controls, "menubaritem", "File");
    const GuideControl* prompt = find(got->controls, "textarea", "Prompt");
    const GuideControl* send = find(got->controls, "button", "Send");
    // Checked before the pointers are used below; a control that wasn't found ends the test here.
    ASSERT_TRUE(file && prompt && send);
    EXPECT_EQ(got->controls.first().label, "File");  // menu-bar items first
    // Two separate reads of the same tree must agree exactly, so a scale or an offset applied in
    // only one of them would show up here.
    EXPECT_EQ(prompt->frame, frameOf(window, "Prompt"));
    EXPECT_EQ(send->frame, frameOf(window, "Send"));
    EXPECT_TRUE(got->window->contains(file->frame));
    EXPECT_GT(file->frame.width(), 2);
    // The numbers start at 1 and have no gaps, so a control's number is its index plus one.
    for (int i = 0; i < got->controls.size(); ++i) EXPECT_EQ(got->controls[i].n, i + 1);
}
