// Claude's menus read through the accessibility service and pressed, on doubles
// of the service and of the running apps; the press waits on the fake clock.
#include "prompts/CommandsModel.h"

#include "platform/ClaudeMatch.h"
#include "support/ClockTimers.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"
#include "support/LogLines.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
constexpr int kWaitCommandsMenus = 30000;  // a bound on events; nothing waits for time to pass
constexpr qint64 kClaude = 4242;

// Claude on the doubles: an app with an active window holding a menu bar, whose
// items each hold one menu of items, as Qt publishes them.
struct Claude {
    FakeAccessibility access;
    FakeAppRegistry apps;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ClockTimers timers{clock};
    QString bar;

    Claude()
    {
        apps.apps = {{1, "org.other", "Other"}, {kClaude, ClaudeMatch::appId, "Claude"}};
        const QString app = access.addApp(kClaude);
        const QString window = access.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive), .name = "Claude"});
        bar = access.add(window, {.role = A::roleMenuBar});
        CommandsModel::setPressScheduleForTesting(timers.schedule());
    }
    ~Claude() { CommandsModel::setPressScheduleForTesting({}); }

    // A menu-bar item and the menu it opens; answers the menu.
    QString top(const QString& title)
    {
        const QString item = access.add(bar, {.role = A::roleMenuItem, .name = title});
        return access.add(item, {.role = A::rolePopupMenu});
    }
    // A submenu under `menu`; answers its menu.
    QString submenu(const QString& menu, const QString& title)
    {
        const QString item = access.add(menu, {.role = A::roleMenuItem, .name = title});
        return access.add(item, {.role = A::rolePopupMenu});
    }
    QString item(const QString& menu, const QString& title, const QString& binding = {}, bool enabled = true)
    {
        return access.add(menu, {.role = A::roleMenuItem,
                                 .states = enabled ? A::bit(A::stateEnabled) : 0,
                                 .name = title,
                                 .actions = {"Press"},
                                 .keyBinding = binding},
                          title);
    }
};

void read(CommandsModel& model)
{
    bool done = false;
    model.readMenus([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitCommandsMenus));
}

std::optional<bool> runTitle(const QString& title)
{
    std::optional<bool> answer;
    CommandsModel::run(title, [&](bool pressed) { answer = pressed; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, kWaitCommandsMenus);
    return answer;
}

QStringList listed(const CommandsModel& model)
{
    QStringList out;
    for (const MenuCommand& c : model.menus()) out << c.menu + " | " + c.title + " | " + c.keys;
    return out;
}

}  // namespace

TEST(CommandsKeys, TheShortcutAsQtWritesIt)
{
    // The attributes as the accessibility interface hands them over; an invalid
    // value is an attribute the item lacks.
    struct Case {
        QVariant character, glyph, modifiers;
        const char* keys;
    } cases[] = {
        {"n", 0, 0, "Ctrl+N"},
        {"n", 0, 1, "Ctrl+Shift+N"},
        {"n", 0, 8, "N"},
        {"n", 0, 4 | 2, "Meta+Ctrl+Alt+N"},
        {"n", {}, {}, "Ctrl+N"},
        {{}, 27, 8, "Esc"},
        {{}, 23, {}, "Ctrl+Backspace"},
        {{}, 23, "8", "Ctrl+Backspace"},  // modifiers that are no number count as Command alone
        {{}, 2, 1, "Ctrl+Shift+Tab"},
        {{}, 4, 0, "Ctrl+Return"},
        {{}, 11, 0, "Ctrl+Return"},
        {{}, 9, 8, "Space"},
        {{}, 100, 0, "Ctrl+Left"},
        {{}, 101, 0, "Ctrl+Right"},
        {{}, 104, 0, "Ctrl+Up"},
        {{}, 106, 0, "Ctrl+Down"},
        {"k", 27, 0, "Ctrl+K"},      // a character wins over a glyph
        {{}, 99, 0, "Ctrl"},         // a glyph the table lacks leaves the modifiers alone
        {{}, 99, 8, ""},
        {{}, 0, 1, ""},              // neither character nor glyph: no shortcut
        {"", {}, 3, ""},
        {{}, "27", 0, ""},           // a glyph that is no number is none
        {",", 0, 0, "Ctrl+,"},
        {"é", 0, 8, "\u00C9"},
    };
    for (const Case& c : cases) {
        const auto attr = [&](const A::Element&, const QString& name) -> QVariant {
            if (name == "AXMenuItemCmdChar") return c.character;
            if (name == "AXMenuItemCmdGlyph") return c.glyph;
            if (name == "AXMenuItemCmdModifiers") return c.modifiers;
            return {};
        };
        EXPECT_EQ(CommandsModel::keys(A::Element{}, attr), QString::fromUtf8(c.keys))
            << c.character.toString().toStdString() << " " << c.glyph.toString().toStdString() << " "
            << c.modifiers.toString().toStdString();
    }
}

TEST(CommandsKeys, FromTheKeyBindingsTheBusPublishes)
{
    struct Case { const char* binding; const char* keys; } cases[] = {
        {"<Control>n", "Ctrl+N"},
        {"<Control><Shift>k", "Ctrl+Shift+K"},
        {"_P;;<Control>v", "Ctrl+V"},
        {"<Super><Alt>t", "Meta+Alt+T"},
        {"Escape", "Esc"},
        {"<Control>BackSpace", "Ctrl+Backspace"},
        {"", ""},
    };
    for (const Case& c : cases) {
        A::Element e;
        e.keyBinding = c.binding;
        EXPECT_EQ(CommandsModel::keys(e), c.keys) << c.binding;
    }
}

TEST(CommandsMenus, TheLeavesInMenuOrderWithPathsAndKeysLessRiskyAndServices)
{
    Claude claude;
    const QString app = claude.top("Claude");
    claude.item(app, "About Claude");
    claude.item(app, "Settings…", "<Control>comma");
    claude.access.add(app, {.role = A::roleMenuItem, .name = ""});  // a separator
    const QString services = claude.submenu(app, "Services");
    claude.item(services, "Make Note");
    claude.item(app, "Hide Claude", "<Control>h");
    claude.item(app, "Hide Others");
    claude.item(app, "Quit", "<Control>q");
    const QString file = claude.top("File");
    claude.item(file, "New Session", "<Control>n");
    const QString danger = claude.submenu(file, "Delete…");
    claude.item(danger, "Chats Older Than a Week");
    claude.item(danger, "This chat: delete now");
    const QString deeper = claude.submenu(danger, "More");
    claude.item(deeper, "Empty the bin");
    claude.item(file, "undelete everything");
    claude.item(file, "Log Out");
    claude.item(file, "sign out");
    claude.item(file, "Close", "<Control>w");

    CommandsModel model;
    QSignalSpy changed(&model, &CommandsModel::menusChanged);
    read(model);
    EXPECT_TRUE(model.claudeRunning());
    EXPECT_EQ(listed(model), (QStringList{
                                 "Claude | About Claude | ",
                                 "Claude | Settings… | Ctrl+,",
                                 "File | New Session | Ctrl+N",
                                 "File › Delete… | Chats Older Than a Week | ",
                                 "File › Delete… › More | Empty the bin | ",
                                 "File | Close | Ctrl+W",
                             }));
    EXPECT_GE(changed.count(), 1);
    // Each read makes new ids; the item is held to be pressed later.
    const QUuid first = model.menus()[0].id;
    EXPECT_EQ(model.menus()[2].element, claude.access.handle("New Session"));
    read(model);
    EXPECT_NE(model.menus()[0].id, first);
    EXPECT_EQ(model.menus().size(), 6);
}

TEST(CommandsMenus, WithoutClaudeNothingIsListedAndAnUnreadableBarKeepsTheList)
{
    Claude claude;
    claude.item(claude.top("File"), "New Session", "<Control>n");
    CommandsModel model;
    read(model);
    ASSERT_EQ(model.menus().size(), 1);

    // The app runs but its menu bar does not answer (no permission): the list stays.
    claude.access.remove(claude.bar);
    read(model);
    EXPECT_TRUE(model.claudeRunning());
    EXPECT_EQ(listed(model), QStringList{"File | New Session | Ctrl+N"});

    // Claude quits: at once, not running and nothing listed.
    claude.apps.apps.removeLast();
    QSignalSpy changed(&model, &CommandsModel::menusChanged);
    model.readMenus();
    EXPECT_FALSE(model.claudeRunning());
    EXPECT_TRUE(model.menus().isEmpty());
    EXPECT_GE(changed.count(), 1);

    // A fresh model under an unreadable bar lists nothing either.
    claude.apps.apps << AppRegistry::App{kClaude, ClaudeMatch::appId, "Claude"};
    CommandsModel fresh;
    read(fresh);
    EXPECT_TRUE(fresh.claudeRunning());
    EXPECT_TRUE(fresh.menus().isEmpty());
}

TEST(CommandsMenus, RunByTitlePressesTheFirstEnabledMatchAQuarterSecondAfterBringingClaudeForward)
{
    Claude claude;
    const QString file = claude.top("File");
    claude.item(file, "New Session", "<Control>n");
    const QString view = claude.top("View");
    claude.access.add(view, {.role = A::roleMenuItem, .states = A::bit(A::stateEnabled), .name = "New Session",
                             .actions = {"Press"}}, "second New Session");
    claude.item(claude.top("Edit"), "Undo", "<Control>z", false);

    EXPECT_EQ(runTitle("New Session"), true);
    ASSERT_EQ(claude.apps.activated.size(), 1);
    EXPECT_EQ(claude.apps.activated[0].pid, kClaude);
    // Not yet: the press waits for Claude to come forward.
    claude.timers.advance(CommandsModel::kPressDelayMs - 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(claude.access.pressed.isEmpty());
    claude.timers.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TestHome::logLines("claude menu").isEmpty(); }, kWaitCommandsMenus));
    EXPECT_EQ(claude.access.pressed, QStringList{"New Session"});  // the first in menu order
    EXPECT_EQ(TestHome::logLines("claude menu"), QStringList{"claude menu File \u203A New Session: ran"});

    // Greyed out, letter case, absent: false, with the reason in the log, and no press.
    EXPECT_EQ(runTitle("Undo"), false);
    EXPECT_EQ(runTitle("new session"), false);
    EXPECT_EQ(claude.timers.pending(), 0);
    EXPECT_EQ(TestHome::logLines("claude menu:"),
              (QStringList{"claude menu: \"Undo\" is greyed out in Claude",
                           "claude menu: no \"new session\" (is Claude open?)"}));

    // With Claude gone, nothing is found and nothing is brought forward.
    claude.apps.apps.removeLast();
    EXPECT_EQ(runTitle("New Session"), false);
    EXPECT_EQ(claude.apps.activated.size(), 1);
    EXPECT_EQ(TestHome::logLines("claude menu:").last(), "claude menu: no \"New Session\" (is Claude open?)");
}

TEST(CommandsMenus, RunPressesEvenAGreyedOutItemAndAStaleOneFails)
{
    Claude claude;
    claude.item(claude.top("Edit"), "Undo", "<Control>z", false);
    CommandsModel model;
    read(model);
    ASSERT_EQ(model.menus().size(), 1);
    const MenuCommand undo = model.menus()[0];
    EXPECT_FALSE(undo.enabled);
    CommandsModel::run(undo);
    claude.timers.advance(CommandsModel::kPressDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("claude menu").size() == 1; }, kWaitCommandsMenus));
    EXPECT_EQ(TestHome::logLines("claude menu").last(), "claude menu Edit \u203A Undo: ran");

    // Claude quit and its items went: the press still follows and fails.
    claude.access.remove("Undo");
    claude.apps.apps.removeLast();
    CommandsModel::run(undo);
    EXPECT_EQ(claude.apps.activated.size(), 1);
    claude.timers.advance(CommandsModel::kPressDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("claude menu").size() == 2; }, kWaitCommandsMenus));
    EXPECT_EQ(TestHome::logLines("claude menu").last(), "claude menu Edit \u203A Undo: failed");
}
