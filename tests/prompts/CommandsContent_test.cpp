// What the commands window shows, as data: the search, the sections of each
// tab and the labels of its rows.
#include "prompts/CommandsContent.h"

#include <gtest/gtest.h>

using namespace CommandsContent;

namespace {

// Checks the functions that turn menu entries, commands and key bindings into searched, grouped
// and labelled rows. The tests pass plain lists in and compare what comes back, with no widget or
// event loop. The two shown() helpers flatten sections into one list of strings, so a single
// comparison covers headings, grouping and order. Each entry made here gets a fresh id, which
// those comparisons leave out.
MenuCommand item(const QString& menu, const QString& title, const QString& keys = {})
{
    MenuCommand c;
    c.id = QUuid::createUuid();
    c.menu = menu;
    c.title = title;
    c.keys = keys;
    return c;
}

// A heading is written even for a section with no entries, so a section that should have gone
// shows up as an extra "§" line and fails the comparison.
QStringList shown(const QList<MenuSection>& sections)
{
    QStringList out;
    for (const MenuSection& s : sections) {
        out << "§ " + s.title;
        for (const MenuCommand& c : s.items) out << c.title;
    }
    return out;
}

// The same for the keys tab, where a custom binding gets a trailing star: Ctrl+S with custom set
// reads "Ctrl+S *".
QStringList shown(const QList<KeySection>& sections)
{
    QStringList out;
    for (const KeySection& s : sections) {
        out << "§ " + s.title;
        for (const KeyRow& r : s.rows) out << r.keys + (r.custom ? " *" : "");
    }
    return out;
}

}  // namespace

TEST(CommandsContent, SearchIsTrimmedOfSpacesAndTabsAndIgnoresCase)
{
    // Only the ends are trimmed, and only of spaces and tabs. Two spaces inside "new  session"
    // therefore miss "New Session", and a leading newline stays part of the search and matches
    // nothing.
    struct Case { const char* search; bool match; } cases[] = {
        {"", true}, {"   ", true}, {"\t \t", true}, {"session", true}, {"  SESSION\t", true},
        {"ctrl+n", true}, {"file", true}, {"new  session", false}, {"\nsession", false}, {"quit", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches({"New Session", "File", "Ctrl+N"}, c.search), c.match) << c.search;
    EXPECT_EQ(trimmed(" \t a b \t "), "a b");
}

TEST(CommandsContent, MenuSectionsFollowTheFirstShowingOfEachPath)
{
    // File and Edit alternate here, so Close and Paste must be pulled back under the heading that
    // their path opened earlier. "File › Export" is a path of its own and not part of File.
    const QList<MenuCommand> menus{item("File", "New Session", "Ctrl+N"), item("Edit", "Copy", "Ctrl+C"),
                                   item("File", "Close", "Ctrl+W"), item("File › Export", "As Markdown"),
                                   item("Edit", "Paste", "Ctrl+V")};
    EXPECT_EQ(shown(menuSections(menus, "")),
              (QStringList{"§ File", "New Session", "Close", "§ Edit", "Copy", "Paste", "§ File › Export", "As Markdown"}));
    // By title, path or keys; a section shows only with an entry.
    EXPECT_EQ(shown(menuSections(menus, "ctrl+")), (QStringList{"§ File", "New Session", "Close", "§ Edit", "Copy", "Paste"}));
    // The search hits the path alone, since the title "As Markdown" does not contain it.
    EXPECT_EQ(shown(menuSections(menus, " export ")), (QStringList{"§ File › Export", "As Markdown"}));
    // A match on one title does not bring in its neighbours: Copy shares the Edit section and is
    // left out.
    EXPECT_EQ(shown(menuSections(menus, "paste")), (QStringList{"§ Edit", "Paste"}));
    EXPECT_TRUE(menuSections(menus, "nothing like it").isEmpty());
}

TEST(CommandsContent, CommandsByNameOrDescription)
{
    const QList<CodeCommand> code{{"/clear", "/clear", "built-in", "Start a new conversation"},
                                  {"/deploy", "/deploy <env>", "your command", "Ship it"},
                                  {"/review", "/review", "synced skill", "Review the changes"}};
    const auto names = [](const QList<CodeCommand>& list) {
        QStringList out;
        for (const CodeCommand& c : list) out << c.name;
        return out;
    };
    EXPECT_EQ(names(shownCommands(code, "")), (QStringList{"/clear", "/deploy", "/review"}));
    EXPECT_EQ(names(shownCommands(code, "CONVERSATION")), QStringList{"/clear"});
    // The slash counts: "/re" is found in the name "/review", while "Review the changes" has no
    // slash to match.
    EXPECT_EQ(names(shownCommands(code, "/re")), QStringList{"/review"});
    EXPECT_TRUE(shownCommands(code, "<env>").isEmpty());  // the usage is not searched
}

TEST(CommandsContent, KeysTabTheTypedKeysFirstThenTheGroups)
{
    const QList<QuickKey> quick{{"!", "Run a shell command"}, {"#", "Add to memory"}};
    // The groups alternate as the menus did above, so Chat must gather its two rows and still come
    // before Global.
    const QList<CodeAction> actions{{"Chat", "chat:submit", "Enter", "Send the message", false},
                                    {"Global", "app:interrupt", "Ctrl+C", "Stop", false},
                                    {"Chat", "chat:stash", "Ctrl+S", "Stash the prompt", true},
                                    {"Global", "app:quit", "(unbound)", "Quit", false}};
    EXPECT_EQ(shown(keySections(quick, actions, "")),
              (QStringList{"§ " + quickSection, "!", "#", "§ Chat", "Enter", "Ctrl+S *", "§ Global", "Ctrl+C", "(unbound)"}));
    // No quick key matches: its section goes entirely. Actions match by keys, words or name.
    EXPECT_EQ(shown(keySections(quick, actions, "stash")), (QStringList{"§ Chat", "Ctrl+S *"}));
    // Only the action names contain "app:", so this search shows that names are searched though
    // the rows display keys.
    EXPECT_EQ(shown(keySections(quick, actions, "app:")), (QStringList{"§ Global", "Ctrl+C", "(unbound)"}));
    EXPECT_EQ(shown(keySections(quick, actions, "memory")), (QStringList{"§ " + quickSection, "#"}));
    EXPECT_TRUE(keySections(quick, actions, "nothing").isEmpty());
    // Unlike the search, this test for an unbound key is sensitive to case.
    EXPECT_TRUE(unbound("(unbound)"));
    EXPECT_FALSE(unbound("(Unbound)"));
}

TEST(CommandsContent, LabelsAndTexts)
{
    // A built-in command gets no label at all, which differs from the empty kind, whose label
    // exists with empty text. Kinds outside the known ones pass through unchanged with the flag
    // off.
    struct Case { const char* kind; std::optional<KindLabel> label; } cases[] = {
        {"built-in", std::nullopt},
        {"your command", KindLabel{"yours \u00B7 your command", true}},
        {"synced skill", KindLabel{"yours \u00B7 synced skill", true}},
        {"Synced", KindLabel{"Synced", false}},  // case counts
        {"plugin", KindLabel{"plugin", false}},
        {"", KindLabel{"", false}},
    };
    for (const Case& c : cases) EXPECT_EQ(kindLabel(c.kind), c.label) << c.kind;

    const CodeCommand clear{"/clear", "/clear", "built-in", "Start over"};
    // The text ends in a space and holds no newline, so pasting cannot submit it; that agrees with
    // the help text, which leaves Enter to the user.
    EXPECT_EQ(pasteText(clear), "/clear ");
    EXPECT_EQ(pasteHelp(clear), "Put /clear in Claude's message box. You press Enter");
    EXPECT_EQ(refreshLabel(false), "Refresh from docs");
    EXPECT_EQ(refreshLabel(true), "Refreshing\u2026");
    // Only the beginning is compared, so the address itself can change without breaking the test.
    EXPECT_TRUE(refreshHelp().startsWith("Download the latest command and key lists from https://"));
    EXPECT_EQ(tabTitles(), (QStringList{"Claude app", "Claude Code commands", "Claude Code keys"}));
    EXPECT_EQ(tabIndex(0), 0);
    EXPECT_EQ(tabIndex(1), 1);
    EXPECT_EQ(tabIndex(2), 2);
    // Whatever is not 0 or 1 lands on the last tab. That includes -1, which is not clamped to the
    // first.
    EXPECT_EQ(tabIndex(7), 2);
    EXPECT_EQ(tabIndex(-1), 2);
}
