// The keyboard and a screen reader in the real program, read as a screen reader reads
// it: from outside, over the accessibility bus, on a private X server with openbox.
// For each group of states one copy of the program is started; each state is opened
// by its flag, handed over by a later launch as a user's would be, with a click or a
// key where the flag alone does not reach it. In each state's window every control
// has a name in words (a drop-down by a name of its own, not its value), no two
// controls share a name, and Tab, then Shift+Tab, goes round every control and
// leaves each.
#include "BusWindows.h"
#include "RealWindows.h"
#include "app/SettingsPane.h"
#include "fleet/FleetLayout.h"
#include "support/AccessibilityBus.h"
#include "support/AccessibleWalk.h"
#include "support/BusFocus.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace keyboardondesktop {
using namespace buswindows;

// A state of the program's windows: the flags that open it, then what a user does.
struct State {
    QString name;
    QStringList flags;
    std::function<bool(Program&)> then;
};

// The states in groups, a program each: under load a state costs half a minute of
// reads over the bus, and every window in one go outlasted a test process's time.
enum class Group { fleet, windows, settings, moreSettings };

QList<State> states(Group group)
{
    QList<State> out;
    switch (group) {
    case Group::fleet:
        for (const FleetLayout& layout : FleetLayout::all())
            out.append({"the fleet, " + layout.rawValue(), {"--fleet", layout.rawValue()}, nullptr});
        // A state opens once the window has changed: the hub at the first layout, after the last.
        out.append({"the hub at the assistant's chat", {"--fleet", FleetLayout::all().first().rawValue()}, [](Program& p) {
                        return p.click("On this computer") && p.clickFirst(Accessibility::roleListItem, "Mirel");
                    }});
        break;
    case Group::windows:
        out.append({"the lenses on a lens", {"--lenses"}, [](Program& p) {
                        return p.click("Work, 1 lens", Accessibility::roleListItem) && p.click("standup", Accessibility::roleTableCell);
                    }});
        // Usage whole, its By day part below the fold included: the bus lists it all.
        out.append({"usage", {"--usage"}, nullptr});
        out.append({"history", {"--history"}, nullptr});
        out.append({"team chat", {"--team-chat"}, nullptr});
        break;
    case Group::settings:
    case Group::moreSettings: {
        // The panes in two halves.
        const QList<SettingsPane> panes = SettingsPane::visible();
        const qsizetype half = (panes.size() + 1) / 2;
        const QList<SettingsPane> these = group == Group::settings ? panes.first(half) : panes.sliced(half);
        for (const SettingsPane& pane : these)
            out.append({"settings " + pane.rawValue(), {"--settings", pane.rawValue()}, nullptr});
        break;
    }
    }
    return out;
}

class KeyboardOnDesktopWalk : public testing::TestWithParam<Group> {};

}  // namespace keyboardondesktop

using namespace keyboardondesktop;

TEST_P(KeyboardOnDesktopWalk, TabGoesRoundEveryWindowAndEachControlIsNamedOverTheBus)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();
    EngineRoot engine;
    RealWindows::layOutData(engine);
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    BusFocus focus(bus.address());
    ASSERT_TRUE(focus.ok()) << focus.error().toStdString();
    Program program(server, focus);
    ASSERT_TRUE(program.start()) << TestHome::readLog().toStdString();

    QStringList faults;
    const bool dump = qEnvironmentVariableIsSet("VESK_KEYBOARD_DUMP");
    const QStringList only = qEnvironmentVariable("VESK_KEYBOARD_STATES").split(',', Qt::SkipEmptyParts);
    for (const State& state : states(GetParam())) {
        if (!only.isEmpty() && !only.contains(state.name)) continue;
        if (!program.open(state.flags)) {
            faults << state.name + ": the window did not come up";
            continue;
        }
        if (dump && state.then)
            for (const Accessibility::Element& e : program.activeWindow().elements)
                std::printf("%s, before: %s\n", qPrintable(state.name), qPrintable(BusWindow::described(e)));
        if (state.then && !state.then(program)) {
            faults << state.name + ": the steps to it did not take";
            continue;
        }
        const BusWindow window = program.settled();
        if (window.elements.isEmpty()) {
            faults << state.name + ": no active window on the bus";
            continue;
        }
        // VESK_KEYBOARD_DUMP=1 prints what each window shows, to find a state's controls.
        if (dump)
            for (const Accessibility::Element& e : window.elements)
                std::printf("%s: %s%s\n", qPrintable(state.name), qPrintable(BusWindow::described(e)),
                            e.has(Accessibility::stateFocusable) ? " (focusable)" : "");
        faults << window.nameFaults(state.name);
        faults << program.tabRound(state.name, window);
        if (dump) std::printf("%s\n%s: done\n", qPrintable(faults.join('\n')), qPrintable(state.name));
    }
    EXPECT_EQ(faults.join('\n').toStdString(), "");
    program.stop();
    EXPECT_TRUE(engine.waitUntilDone());
}

INSTANTIATE_TEST_SUITE_P(KeyboardOnDesktop, KeyboardOnDesktopWalk, testing::Values(Group::fleet, Group::windows, Group::settings, Group::moreSettings),
                         [](const testing::TestParamInfo<Group>& info) {
                             switch (info.param) {
                             case Group::fleet: return "TheFleet";
                             case Group::windows: return "TheOtherWindows";
                             case Group::settings: return "Settings";
                             case Group::moreSettings: return "MoreSettings";
                             }
                             return "";
                         });

// What a screen reader says while the user types or moves along a list is what the
// focus events tell it: typing in the lens editor's Expansion tells of the field alone
// (not the lens list's row), and Down in History's Sessions tells of the sessions
// alone (nothing from the turns list beside them).
TEST(KeyboardOnDesktop, TypingAndMovingAlongAListAreHeardWhereTheKeyboardIs)
{
    ASSERT_TRUE(haveXdotool()) << "xdotool is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();
    EngineRoot engine;
    RealWindows::layOutData(engine);
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    BusFocus focus(bus.address());
    ASSERT_TRUE(focus.ok()) << focus.error().toStdString();
    Program program(server, focus);
    ASSERT_TRUE(program.start()) << TestHome::readLog().toStdString();

    // A lens picked, then a click in its Expansion and three letters typed.
    ASSERT_TRUE(program.open({"--lenses"}));
    ASSERT_TRUE(program.click("Work, 1 lens", Accessibility::roleListItem));
    ASSERT_TRUE(program.click("standup", Accessibility::roleTableCell));
    ASSERT_TRUE(program.clickInto("Expansion", Accessibility::roleText));
    const BusWindow lenses = program.activeWindow();
    const std::optional<Accessibility::Handle> expansion = lenses.find("Expansion", Accessibility::roleText);
    ASSERT_TRUE(expansion);
    EXPECT_EQ(program.heardOutside(program.focusedBy({"a", "b", "c"}), *expansion, lenses).join('\n').toStdString(), "");

    // A session clicked in History, then Down twice.
    ASSERT_TRUE(program.open({"--history"}));
    BusWindow history = program.activeWindow();
    const std::optional<Accessibility::Handle> sessions = history.find("Sessions", -1);
    ASSERT_TRUE(sessions);
    ASSERT_TRUE(program.clickInto("Refactor the parser", Accessibility::roleTableCell));
    history = program.activeWindow();
    const QList<Accessibility::Handle> heard = program.focusedBy({"Down", "Down"});
    EXPECT_FALSE(heard.isEmpty()) << "the rows moved to were heard";
    EXPECT_EQ(program.heardOutside(heard, *sessions, history).join('\n').toStdString(), "");
    program.stop();
    EXPECT_TRUE(engine.waitUntilDone());
}
