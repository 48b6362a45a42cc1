/*
 * Checks two things: how an accessibility element's role, states and text become AX names, and how
 * a tree of elements is read. The AccessibilityNames cases run plain values through the mapping
 * functions. The Accessibility cases build a small app in FakeAccessibility under a made-up
 * process id, then read, focus or press its elements. Those calls answer through a callback that
 * arrives once the event loop turns, so each test must let the loop run before it looks at the
 * result.
 */
#include "platform/Accessibility.h"
#include "platform/AccessibilityNames.h"
#include "support/FakeAccessibility.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
using AccessibilityNames::MenuKey;

// Folds the listed states into one bit mask, the form that Element::states holds. An empty list
// gives 0.
quint64 states(std::initializer_list<A::State> list)
{
    quint64 out = 0;
    for (A::State s : list) out |= A::bit(s);
    return out;
}

// The snapshot the service answers, once it is back on the main thread.
A::Snapshot readNow(const std::function<void(A::SnapshotDone)>& ask)
{
    // The optional tells "not answered yet" from "answered with an empty snapshot". If nothing
    // comes within 20 seconds the expectation fails and the caller gets an empty snapshot, so
    // tests that index into the result assert on its contents first.
    std::optional<A::Snapshot> got;
    ask([&](const A::Snapshot& s) { got = s; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    return got.value_or(A::Snapshot{});
}

}  // namespace

TEST(AccessibilityNames, RolesFromTheBusRoleAndStates)
{
    // A parentRole of 0 stands in the rows where the parent plays no part; only the menu rows set
    // it.
    struct Case {
        int role;
        quint64 states;
        int parentRole;
        QString expected;
    };
    // The bus role alone does not settle the name. A text role is an AXTextArea when editable and
    // multi-line, an AXTextField when editable and single-line, and AXStaticText with no states.
    // The parent decides for menus: roleMenu under a menu bar is an AXMenuBarItem, but under a
    // menu item it is an AXMenu.
    const std::vector<Case> cases{
        {A::roleText, states({A::stateEditable, A::stateMultiLine}), 0, "AXTextArea"},
        {A::roleText, states({A::stateEditable, A::stateSingleLine}), 0, "AXTextField"},
        {A::roleEntry, states({A::stateEditable}), 0, "AXTextField"},
        {A::rolePasswordText, 0, 0, "AXTextField"},
        {A::roleText, 0, 0, "AXStaticText"},
        {A::roleParagraph, states({A::stateMultiLine}), 0, "AXTextArea"},
        {A::rolePushButton, 0, 0, "AXButton"},
        {A::roleCheckBox, 0, 0, "AXCheckBox"},
        {A::roleToggleButton, 0, 0, "AXCheckBox"},
        {A::roleToggleButton, states({A::stateExpandable}), 0, "AXDisclosureTriangle"},
        {A::roleRadioButton, 0, 0, "AXRadioButton"},
        {A::roleComboBox, 0, 0, "AXPopUpButton"},
        {A::roleComboBox, states({A::stateEditable}), 0, "AXComboBox"},
        {A::rolePushButtonMenu, 0, 0, "AXMenuButton"},
        {A::roleLink, 0, 0, "AXLink"},
        {A::roleTableRow, 0, 0, "AXRow"},
        {A::roleListItem, 0, 0, "AXRow"},
        {A::roleTreeItem, 0, 0, "AXRow"},
        {A::roleTableCell, 0, 0, "AXCell"},
        {A::roleSlider, 0, 0, "AXSlider"},
        {A::roleSpinButton, 0, 0, "AXIncrementor"},
        {A::rolePageTab, 0, 0, "AXTab"},
        {A::roleMenuBar, 0, 0, "AXMenuBar"},
        {A::roleMenuItem, 0, A::roleMenuBar, "AXMenuBarItem"},
        {A::roleMenu, 0, A::roleMenuBar, "AXMenuBarItem"},
        {A::roleMenu, 0, A::roleMenuItem, "AXMenu"},
        {A::rolePopupMenu, 0, 0, "AXMenu"},
        {A::roleMenuItem, 0, A::roleMenu, "AXMenuItem"},
        {A::roleCheckMenuItem, 0, A::roleMenu, "AXMenuItem"},
        {A::roleRadioMenuItem, 0, A::roleMenu, "AXMenuItem"},
        {A::roleLabel, 0, 0, "AXStaticText"},
        {A::roleStatic, 0, 0, "AXStaticText"},
        {A::roleFrame, 0, 0, "AXWindow"},
        {A::roleWindow, 0, 0, "AXWindow"},
        {A::roleDialog, 0, 0, "AXWindow"},
        {A::roleApplication, 0, 0, "AXApplication"},
        {A::roleTable, 0, 0, "AXTable"},
        {A::roleTreeTable, 0, 0, "AXOutline"},
        {A::roleList, 0, 0, "AXList"},
        {A::rolePanel, 0, 0, "AXGroup"},
        {A::roleFiller, 0, 0, "AXGroup"},
    };
    for (const auto& c : cases) {
        // Many rows share a role or an expected name, so a failure prints both to point at its
        // row.
        SCOPED_TRACE(c.role);
        SCOPED_TRACE(c.expected.toStdString());
        A::Element e;
        e.role = c.role;
        e.states = c.states;
        e.parentRole = c.parentRole;
        EXPECT_EQ(AccessibilityNames::role(e), c.expected);
    }
}

TEST(AccessibilityNames, TitleValueFrameAndEnabled)
{
    A::Element e;
    e.name = "Prompt";
    e.description = "Type here";
    // With both set, the name wins for the title and for the description too; the element's own
    // description only steps in once the name is empty.
    EXPECT_EQ(AccessibilityNames::title(e), "Prompt");
    EXPECT_EQ(AccessibilityNames::description(e), "Prompt");
    e.name.clear();
    EXPECT_EQ(AccessibilityNames::title(e), "Type here");
    EXPECT_EQ(AccessibilityNames::description(e), "Type here");
    // No text at all gives no value, while a text that is set but empty gives an empty value.
    // Callers can so tell an empty field from an element that holds no text.
    EXPECT_FALSE(AccessibilityNames::value(e).has_value());
    e.text = QString();
    ASSERT_TRUE(AccessibilityNames::value(e).has_value());
    EXPECT_TRUE(AccessibilityNames::value(e)->isEmpty());  // the empty text is a text
    // Position is absent until the element has a frame, rather than reading as the point 0,0.
    EXPECT_FALSE(AccessibilityNames::position(e).has_value());
    e.frame = QRect(10, 20, 300, 40);
    EXPECT_EQ(AccessibilityNames::position(e), QPoint(10, 20));
    EXPECT_EQ(AccessibilityNames::size(e), QSize(300, 40));
    // Enabled follows the state bit alone: the name, text and frame set above do not make the
    // element enabled.
    EXPECT_FALSE(AccessibilityNames::enabled(e));
    e.states = states({A::stateEnabled});
    EXPECT_TRUE(AccessibilityNames::enabled(e));
    EXPECT_EQ(AccessibilityNames::kSystemMenuItems, 0);
}

TEST(AccessibilityNames, KeyBindingsInBothFormsGiveTheMenuItemsShortcut)
{
    struct Case {
        QString binding;
        std::optional<MenuKey> expected;
    };
    // Where a binding has several parts, the last one gives the shortcut; "_P;;" ends in an empty
    // part and gives none. In the second field Shift adds 1, Alt 2 and Super or Meta 4, and a
    // missing Control adds 8: "Meta+Alt+T" is 4 + 2 + 8 = 14, "<Control><Shift>k" is 1. Keys such
    // as Return have no text and are told by the third field instead. A modifier without a key, or
    // an unknown modifier, gives no shortcut.
    const std::vector<Case> cases{
        {"<Control>v", MenuKey{"V", 0, 0}},
        {"_P;;<Control>v", MenuKey{"V", 0, 0}},
        {"p;<Alt>e:p;<Primary>v", MenuKey{"V", 0, 0}},
        {"<Control><Shift>k", MenuKey{"K", 1, 0}},
        {"<Shift><Control>n", MenuKey{"N", 1, 0}},
        {"<Alt>x", MenuKey{"X", 10, 0}},
        {"<Super>q", MenuKey{"Q", 12, 0}},
        {"<Control><Alt><Shift><Super>z", MenuKey{"Z", 7, 0}},
        {"<Control>Return", MenuKey{"", 0, 11}},
        {"<Control>BackSpace", MenuKey{"", 0, 23}},
        {"Escape", MenuKey{"", 8, 27}},
        {"<Control>Left", MenuKey{"", 0, 100}},
        {"<Control>comma", MenuKey{",", 0, 0}},
        {"Ctrl+V", MenuKey{"V", 0, 0}},
        {"Ctrl+Shift+K", MenuKey{"K", 1, 0}},
        {"Meta+Alt+T", MenuKey{"T", 14, 0}},
        {"Shift+Tab", MenuKey{"", 9, 2}},
        {"Ctrl+Space", MenuKey{"", 0, 9}},
        {"Down", MenuKey{"", 8, 106}},
        {"F5", MenuKey{"F5", 8, 0}},
        {"", std::nullopt},
        {"_P;;", std::nullopt},
        {"<Control>", std::nullopt},
        {"<Hyper>v", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding.toStdString());
        EXPECT_EQ(AccessibilityNames::menuKey(c.binding), c.expected);
    }
}

TEST(Accessibility, ASnapshotStopsAtItsElementLimitBreadthFirst)
{
    FakeAccessibility access;
    const QString app = access.addApp(31);
    const QString window = access.add(app, {.role = A::roleFrame, .states = states({A::stateActive}), .name = "Claude"});
    // 3,000 elements below the window, ten wide at each level.
    QStringList level{window};
    // Starts at 1 to count the window itself. The loop stops at 3000, so the elements below are
    // named "1" to "2999" and the whole tree holds 3000.
    int made = 1;
    while (made < 3000) {
        QStringList next;
        for (const QString& parent : level)
            for (int i = 0; i < 10 && made < 3000; ++i, ++made) next << access.add(parent, {.name = QString::number(made)});
        // Levels grow to 10, 100 and 1000 elements; the last takes the remaining 1889. Names rise
        // level by level, so breadth-first order is also number order.
        level = next;
    }
    A::Limits limits;
    limits.elements = 2500;
    // The window takes index 0, so 2500 elements end with the one named "2499". A depth-first read
    // would put the first child's own children ahead of "2".
    const A::Snapshot cut = readNow([&](A::SnapshotDone done) { access.read(31, A::Start::activeWindow, limits, done); });
    ASSERT_EQ(cut.elements.size(), 2500);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.start().name, "Claude");
    // Breadth first: the window's ten children come right after it, in order.
    EXPECT_EQ(cut.start().children.size(), 10);
    EXPECT_EQ(cut.elements[1].name, "1");
    EXPECT_EQ(cut.elements[10].name, "10");
    // A parent is an index into the snapshot's elements, and 0 is the window the read started
    // from.
    EXPECT_EQ(cut.elements[1].parent, 0);
    EXPECT_EQ(cut.elements.last().name, "2499");

    // A limit above the tree's 3000 elements must leave nothing out and must not mark the snapshot
    // as cut.
    limits.elements = 5000;
    const A::Snapshot whole = readNow([&](A::SnapshotDone done) { access.read(31, A::Start::activeWindow, limits, done); });
    EXPECT_EQ(whole.elements.size(), 3000);
    EXPECT_FALSE(whole.cut);

    // One level below the start: the window and its ten children make 11.
    limits.depth = 1;
    const A::Snapshot shallow = readNow([&](A::SnapshotDone done) { access.read(31, A::Start::activeWindow, limits, done); });
    EXPECT_EQ(shallow.elements.size(), 11);

    limits.depth = -1;
    // The filter decides whether a read goes below an element. Refusing "1" leaves out its
    // children "11" to "20" and all that hangs under them. The element limit is still 5000, so it
    // is not what shortens this read.
    limits.enter = [](const A::Element& e) { return e.name != "1"; };
    const A::Snapshot pruned = readNow([&](A::SnapshotDone done) { access.read(31, A::Start::activeWindow, limits, done); });
    EXPECT_LT(pruned.elements.size(), 3000);
    for (const A::Element& e : pruned.elements) {
        if (e.name == "1") {
            EXPECT_TRUE(e.children.isEmpty());
        }
    }
}

TEST(Accessibility, AnAppThatDoesNotAnswerReadsAsAbsentAndTheMainThreadTurnsMeanwhile)
{
    FakeAccessibility access;
    const QString app = access.addApp(32);
    const QString window = access.add(app, {.role = A::roleFrame, .states = states({A::stateActive})});
    // This element never answers, so a read that touches it ends only by its timeout.
    const QString box = access.add(window, {.role = A::roleText, .hangs = true});
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // A zero interval fires on each pass of the event loop, so the count shows whether the main
    // thread kept turning while the read was waiting.
    ticker.start(0);
    A::Limits limits;
    // Short enough for the read to give up long before the 20 second bound below.
    limits.timeoutMs = 300;
    std::optional<A::Snapshot> got;
    access.read(access.handle(box), limits, [&](const A::Snapshot& s) { got = s; });
    EXPECT_FALSE(got.has_value());  // never answered while asking
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    EXPECT_TRUE(got->isEmpty());
    EXPECT_GT(turns, 1);

    // Beside an element that hangs, the rest of the window still reads.
    const A::Snapshot rest = readNow([&](A::SnapshotDone done) { access.read(32, A::Start::activeWindow, limits, done); });
    // Only the window is left. The snapshot is marked as cut because the box below it could not be
    // read, so a caller can tell this from a window without children.
    ASSERT_EQ(rest.elements.size(), 1);
    EXPECT_TRUE(rest.cut);
}

TEST(Accessibility, FocusPressAndElementAtAnswerOnTheMainThread)
{
    FakeAccessibility access;
    const QString app = access.addApp(33);
    // A second window without the active state, so that the app has more than one to choose from.
    const QString other = access.add(app, {.role = A::roleFrame, .name = "Other"});
    const QString window = access.add(app, {.role = A::roleFrame, .states = states({A::stateActive}), .name = "Main",
                                            .frame = QRect(0, 0, 800, 600)});
    const QString box = access.add(window, {.role = A::roleText, .states = states({A::stateEditable, A::stateMultiLine}),
                                            .name = "Prompt", .frame = QRect(10, 500, 600, 80)});
    const QString send = access.add(window, {.role = A::rolePushButton, .name = "Send", .frame = QRect(620, 500, 80, 30),
                                             .actions = {"Press"}});
    const QString locked = access.add(window, {.role = A::rolePushButton, .takesFocus = false});
    Q_UNUSED(other);

    // Empty means no answer yet. It must be reset before each request, or the wait would end at
    // once on the previous answer.
    std::optional<bool> ok;
    access.setFocus(access.handle(box), 500, [&](bool b) { ok = b; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 20000));
    EXPECT_TRUE(*ok);
    EXPECT_TRUE(access.focused(box));
    // Starts from whatever has the focus in the app, which shows that setFocus really moved it and
    // did not just report success.
    const A::Snapshot focused = readNow([&](A::SnapshotDone done) { access.read(33, A::Start::focused, {}, done); });
    ASSERT_FALSE(focused.isEmpty());
    EXPECT_EQ(focused.start().handle, access.handle(box));
    EXPECT_EQ(AccessibilityNames::role(focused.start()), "AXTextArea");

    ok.reset();
    // An element that refuses the focus answers false, and the focus stays on the box that had it.
    access.setFocus(access.handle(locked), 500, [&](bool b) { ok = b; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 20000));
    EXPECT_FALSE(*ok);
    EXPECT_TRUE(access.focused(box));

    ok.reset();
    access.press(access.handle(send), 500, [&](bool b) { ok = b; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 20000));
    EXPECT_TRUE(*ok);
    // Exactly one entry: neither of the focus requests before counted as a press.
    EXPECT_EQ(access.pressed, QStringList{send});

    // The point lies in the window and in the button, which spans x 620 to 699 and y 500 to 529.
    // The innermost element must win.
    const A::Snapshot at = readNow([&](A::SnapshotDone done) { access.elementAt(33, QPoint(650, 510), 500, done); });
    ASSERT_FALSE(at.isEmpty());
    EXPECT_EQ(at.start().name, "Send");
    EXPECT_EQ(at.start().actions, QStringList{"Press"});

    // Three are asked for but only two exist. The nearest comes first, and the box itself is not
    // among them.
    const A::Snapshot up = readNow([&](A::SnapshotDone done) { access.ancestors(access.handle(box), 3, 500, done); });
    ASSERT_EQ(up.elements.size(), 2);  // the window, then the app
    EXPECT_EQ(up.elements[0].name, "Main");
    EXPECT_EQ(up.elements[1].role, A::roleApplication);

    // No app with that process id, and never this process.
    EXPECT_TRUE(readNow([&](A::SnapshotDone done) { access.read(34, A::Start::app, {}, done); }).isEmpty());
    EXPECT_TRUE(readNow([&](A::SnapshotDone done) { access.read(QCoreApplication::applicationPid(), A::Start::app, {}, done); })
                    .isEmpty());
}
