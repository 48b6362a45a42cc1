#include "paste/PasterPrompt.h"
#include "platform/AccessibilityNames.h"
#include "support/FakeAccessibility.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
// The process id the fake app is registered under and the calls below ask about. The two have to
// agree, or the calls would look for a different app.
constexpr qint64 kClaudePaster = 5151;

// Together with the text role, these states are what describe() reports as AXTextArea.
quint64 textArea() { return A::bit(A::stateEditable) | A::bit(A::stateMultiLine) | A::bit(A::stateEnabled); }

FakeAccessibility::Node area(const QString& name, const QString& text = {})
{
    return {.role = A::roleText, .states = textArea(), .name = name, .text = text};
}

// Waits for a callback's answer as a plain value. A timeout is recorded as a test failure and
// gives T{}, so the "nothing" that some tests expect cannot quietly stand for an answer that never
// came.
template <class T>
T waitFor(const std::function<void(std::function<void(const T&)>)>& ask)
{
    std::optional<T> got;
    ask([&](const T& value) { got = value; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    return got.value_or(T{});
}

QString focusPrompt()
{
    return waitFor<QString>([](auto done) { PasterPrompt::focusPrompt(kClaudePaster, done); });
}
std::optional<QString> promptText()
{
    return waitFor<std::optional<QString>>([](auto done) { PasterPrompt::promptText(kClaudePaster, done); });
}
std::optional<int> composerSize()
{
    return waitFor<std::optional<int>>([](auto done) {
        PasterPrompt::composerSize(kClaudePaster, [done](std::optional<int> n) { done(n); });
    });
}

// Claude's window as the tests build it: a conversation, and a composer whose
// box sits three levels below the window.
struct Window {
    FakeAccessibility& access;
    QString app, window, chat, composer, row, box, send;
    explicit Window(FakeAccessibility& a, bool withBox = true) : access(a)
    {
        app = access.addApp(kClaudePaster);
        window = access.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive), .name = "Claude"});
        // The draft inside this list sits one level higher than the real box, so a breadth-first
        // search comes past it first. It has to be left out because of the list it is in, not
        // because of its position.
        chat = access.add(window, {.role = A::roleList, .name = "Chat messages"});
        access.add(chat, area("Reply draft"));  // a text area inside the conversation is never the box
        composer = access.add(window, {.role = A::rolePanel, .name = "Composer"});
        row = access.add(composer, {.role = A::rolePanel});
        if (withBox) box = access.add(row, area("Prompt", "hello"));
        send = access.add(row, {.role = A::rolePushButton, .name = "Send"});
    }
};

// Clears the remembered box on both sides of a test, so that no test starts with a handle from a
// tree that is already gone, and none leaves one behind for whatever runs next in this process.
class PasterTest : public ::testing::Test {
protected:
    void SetUp() override { PasterPrompt::forgetPromptForTesting(); }
    void TearDown() override { PasterPrompt::forgetPromptForTesting(); }
};

}  // namespace

// One row per outcome of focusPrompt. Besides the answer, a row states who holds the focus and
// which box is remembered, since these can differ: a box that refuses the focus is remembered all
// the same.
TEST_F(PasterTest, FocusingTheBoxInEachSituation)
{
    struct Case {
        const char* name;
        std::function<void(FakeAccessibility&, Window&)> arrange;
        QString expected;
        QString focusedAfter;  // the node with the focus afterwards
        QString lastPrompt;    // the node remembered afterwards ("" for none)
    };
    const std::vector<Case> cases{
        {"the box has the focus", [](auto& a, Window& w) { a.focus(w.box); }, "already focused", "box", "box"},
        {"another text area has the focus",
         [](auto& a, Window& w) {
             // The new node gets the fixed id "search", the name by which the expectations of this
             // row refer to it. A focused text area is accepted as it is, even when a box named
             // Prompt exists.
             const QString other = a.add(w.composer, area("Search"), "search");
             a.focus(other);
         },
         "already focused", "search", "search"},
        {"the focus is on Send, nothing known yet", [](auto& a, Window& w) { a.focus(w.send); }, "found and focused", "box",
         "box"},
        {"no window", [](auto& a, Window& w) { a.remove(w.window); }, "no window", "", ""},
        {"found, could not focus",
         [](auto& a, Window& w) { a.change(w.box, [](FakeAccessibility::Node& n) { n.takesFocus = false; }); },
         "found, could not focus", "", "box"},
        {"only text areas in the conversation",
         [](auto& a, Window& w) { a.remove(w.box); },
         "not found, pasting anyway", "", ""},
        {"no box described Prompt: the first text area stands in",
         [](auto& a, Window& w) {
             // The name Prompt is a preference and no condition: with the box renamed to Message,
             // the search still settles for it.
             a.change(w.box, [](FakeAccessibility::Node& n) { n.name = "Message"; });
         },
         "found and focused", "box", "box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole table, so the box remembered by the previous row has to be
        // dropped here.
        PasterPrompt::forgetPromptForTesting();
        FakeAccessibility access;
        Window w(access);
        c.arrange(access, w);
        EXPECT_EQ(focusPrompt(), c.expected);
        // The table is written before any tree exists, so "box" stands for the id this row's tree
        // gave its box. Other names, such as "search", are ids already.
        const auto named = [&](const QString& n) { return n == "box" ? w.box : n; };
        // An empty entry leaves the focus unchecked; it does not claim that nothing has the focus.
        if (!c.focusedAfter.isEmpty()) {
            EXPECT_TRUE(access.focused(named(c.focusedAfter)));
        }
        if (c.lastPrompt.isEmpty()) {
            EXPECT_FALSE(PasterPrompt::lastPrompt().has_value());
        } else {
            EXPECT_EQ(PasterPrompt::lastPrompt(), access.handle(named(c.lastPrompt)));
        }
    }
}

TEST_F(PasterTest, TheBoxFoundOnceIsRefocusedAndSearchedAgainOnceItsWindowCloses)
{
    FakeAccessibility access;
    Window w(access);
    // Beyond Send, breadth first: a search reads them, finding the focus does not.
    for (int i = 0; i < 50; ++i) access.add(w.row, {.role = A::roleLabel});
    access.focus(w.send);
    // looked() is a running total of the elements read, so the cost of one call is the difference
    // taken around it.
    int before = access.looked();
    EXPECT_EQ(focusPrompt(), "found and focused");
    // The 50 labels alone account for 50 reads, so a larger number shows that the window was
    // searched.
    EXPECT_GT(access.looked() - before, 50);
    access.focus(w.send);
    before = access.looked();
    EXPECT_EQ(focusPrompt(), "focus restored");
    // The bound lies well below the 50 labels, so a call that searched the window again could not
    // stay under it.
    EXPECT_LT(access.looked() - before, 20);  // no search
    EXPECT_TRUE(access.focused(w.box));

    // The window closes; a new one opens with a box of its own.
    access.remove(w.window);
    const QString window = access.add(w.app, {.role = A::roleFrame, .states = A::bit(A::stateActive)});
    const QString box = access.add(window, area("Prompt"), "box2");
    // The remembered box went away with its window. The call has to notice that, search the new
    // window and replace the old handle instead of reporting a restored focus.
    EXPECT_EQ(focusPrompt(), "found and focused");
    EXPECT_EQ(PasterPrompt::lastPrompt(), access.handle(box));
}

// Two rounds around the limit: with a stand-by as the last element within it, and with no text
// area within it at all.
TEST_F(PasterTest, TheSearchStopsAfter5000Elements)
{
    for (const bool standBy : {false, true}) {
        SCOPED_TRACE(standBy);
        PasterPrompt::forgetPromptForTesting();
        FakeAccessibility access;
        const QString app = access.addApp(kClaudePaster);
        const QString window = access.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive)});
        // Added first, but its child is read last: breadth first, the window's direct children all
        // come before anything one level further down.
        const QString deep = access.add(window, {});
        // The window and 5000 - 2 filler elements: the stand-by is element 5000, the box beyond.
        for (int i = 0; i < 4997; ++i) access.add(window, {.role = A::rolePushButton});
        // The window, deep and 4997 buttons make 4999, so this element is number 5000, the last
        // one the search may read.
        const QString early = standBy ? access.add(window, area("Notes")) : access.add(window, {});
        // Number 5001. If the search read one element more, it would find this box, and both
        // rounds would come out differently.
        access.add(deep, area("Prompt"));
        EXPECT_EQ(focusPrompt(), standBy ? "found and focused" : "not found, pasting anyway");
        if (standBy) {
            EXPECT_EQ(PasterPrompt::lastPrompt(), access.handle(early));
            EXPECT_TRUE(access.focused(early));
        }
    }
}

TEST_F(PasterTest, DescribingAnElement)
{
    EXPECT_EQ(PasterPrompt::describe(std::nullopt), "nothing");
    A::Element box;
    box.role = A::roleText;
    box.states = textArea();
    box.name = "Prompt";
    EXPECT_EQ(PasterPrompt::describe(box), "AXTextArea / Prompt");
    A::Element long_;
    long_.role = A::rolePushButton;
    long_.description = QString(60, QLatin1Char('d'));
    // Without a name the description takes its place, cut to 40 characters: of the 60 given here,
    // 40 remain.
    EXPECT_EQ(PasterPrompt::describe(long_), "AXButton / " + QString(40, QLatin1Char('d')));
    A::Element plain;
    plain.role = A::rolePanel;
    // With neither a name nor a description the role stands alone, without the separator.
    EXPECT_EQ(PasterPrompt::describe(plain), "AXGroup");

    FakeAccessibility access;
    Window w(access);
    access.focus(w.box);
    const auto focused = waitFor<std::optional<A::Element>>([](auto done) { PasterPrompt::focusedElement(kClaudePaster, done); });
    EXPECT_EQ(PasterPrompt::describe(focused), "AXTextArea / Prompt");
}

TEST_F(PasterTest, TheBoxsTextAndTheComposersSize)
{
    FakeAccessibility access;
    Window w(access);
    // Nothing known and nothing focused.
    EXPECT_FALSE(promptText().has_value());
    EXPECT_FALSE(composerSize().has_value());

    // The focused element stands in until a box is known.
    access.focus(w.box);
    EXPECT_EQ(promptText(), QString("hello"));
    // box -> row -> composer -> window: the whole window counted (window, chat, draft,
    // composer, row, box, send).
    EXPECT_EQ(composerSize(), 7);

    // This call makes the box known. From here on the answers no longer depend on where the focus
    // is.
    EXPECT_EQ(focusPrompt(), "already focused");
    access.focus(w.send);
    access.change(w.box, [](FakeAccessibility::Node& n) { n.text = QString(); });
    // An emptied box still gives an answer, the empty text; an absent value would mean that there
    // was no box to read.
    EXPECT_EQ(promptText(), QString(""));  // the known box, though the focus moved
    // The picture hangs below the composer and not beside the box, yet it counts, because the
    // count starts at the window: 7 + 1 = 8.
    access.add(w.composer, {.role = A::roleImage, .name = "Picture"});
    EXPECT_EQ(composerSize(), 8);
}

TEST_F(PasterTest, ComposerSizeLimits)
{
    struct Case {
        const char* name;
        int parents;  // levels above the box once it is known
        int filler;   // elements beside the box
        std::optional<int> expected;
    };
    // The second row adds up as one parent, three buttons and the box: 5. In the third the count
    // stops at 3000, although more than 3500 elements are there.
    const std::vector<Case> cases{
        {"no parent", 0, 0, std::nullopt},
        {"one parent only: counted from it", 1, 3, 5},
        {"more than 3000 elements", 3, 3500, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasterPrompt::forgetPromptForTesting();
        FakeAccessibility access;
        const QString app = access.addApp(kClaudePaster);
        const QString window = access.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive)});
        const QString box = access.add(window, area("Prompt"), "box");
        access.focus(box);
        // The box has to be known before it is moved, since composerSize starts from the
        // remembered one.
        ASSERT_EQ(focusPrompt(), "already focused");
        // The known box now hangs below `parents` levels of its own.
        QString at;
        // The first level is added below an empty id, so this chain is a tree apart from the
        // window. With no levels at stays empty, and the box ends up without a parent.
        for (int i = 0; i < c.parents; ++i) at = access.add(at, {.role = A::rolePanel});
        for (int i = 0; i < c.filler; ++i) access.add(at, {.role = A::rolePushButton});
        access.reparent(box, at);
        EXPECT_EQ(composerSize(), c.expected);
    }
}
