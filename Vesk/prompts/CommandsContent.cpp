/*
 * Works out what the commands window shows from plain lists and the search text, keeping no state
 * between calls. The list functions pass each entry through matches(), which trims the search
 * itself, and keep the survivors in input order. Menu items and key actions are also gathered into
 * sections, opened when their first surviving entry is met, so a section is never empty. The
 * remaining functions word labels and help texts.
 */
#include "prompts/CommandsContent.h"

#include <algorithm>

namespace CommandsContent {

const QString windowTitle = QStringLiteral("Vuzeze Zedireri");
const QString searchPlaceholder = QStringLiteral("Search");
const QString openClaudeHint = QStringLiteral("Open the Claude app to see its menus and shortcuts here.");
const QString menusFootnote = QStringLiteral(
    "Read live from the Claude app's menus. Run clicks the menu item for you; Quit, Delete and Log Out are left out.");
const QString quickSection = QStringLiteral("Typed at the start of a message");
const QString docsAddress = QStringLiteral("https://docs.anthropic.com/en/docs/claude-code");

const QStringList& tabTitles()
{
    static const QStringList titles{QStringLiteral("Claude app"), QStringLiteral("Claude Code commands"),
                                    QStringLiteral("Claude Code keys")};
    return titles;
}

int tabIndex(int tab)
{
    // A negative value also gives 2, so the result is always a valid index into the three titles.
    return tab == 0 || tab == 1 ? tab : 2;
}

QString trimmed(const QString& search)
{
    qsizetype from = 0;
    qsizetype to = search.size();
    // Only spaces and tabs count as blank; a line break stays. For two spaces, "a b" and a tab,
    // `from` stops at 2 and `to` at 5, giving "a b". When all is blank, `from` meets `to` and the
    // result is empty.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(search[from])) ++from;
    while (to > from && blank(search[to - 1])) --to;
    return search.mid(from, to - from);
}

bool matches(const QStringList& fields, const QString& search)
{
    const QString word = trimmed(search);
    if (word.isEmpty()) return true;
    // The search is one piece of text, inner spaces included. "new chat" does not match when one
    // field holds "new" and another "chat".
    for (const QString& field : fields)
        if (field.contains(word, Qt::CaseInsensitive)) return true;
    return false;
}

QList<MenuSection> menuSections(const QList<MenuCommand>& menus, const QString& search)
{
    QList<MenuSection> out;
    for (const MenuCommand& c : menus) {
        // The menu path is searched too, so typing a menu's name shows all of its items.
        if (!matches({c.title, c.menu, c.keys}, search)) continue;
        // Looks through all sections so far, not just the last. Items from File, Edit and File
        // again give two sections, with both File items in the first.
        auto section = std::find_if(out.begin(), out.end(), [&](const MenuSection& s) { return s.title == c.menu; });
        if (section == out.end()) {
            out << MenuSection{c.menu, {}};
            // Appending can move the list's storage, which makes the old iterator invalid, so it
            // is taken anew.
            section = out.end() - 1;
        }
        section->items << c;
    }
    return out;
}

QList<CodeCommand> shownCommands(const QList<CodeCommand>& code, const QString& search)
{
    QList<CodeCommand> out;
    for (const CodeCommand& c : code)
        if (matches({c.name, c.what}, search)) out << c;
    return out;
}

QList<KeySection> keySections(const QList<QuickKey>& quick, const QList<CodeAction>& actions, const QString& search)
{
    QList<KeySection> out;
    KeySection typed{quickSection, {}};
    for (const QuickKey& q : quick)
        if (matches({q.keys, q.what}, search)) typed.rows << KeyRow{q.keys, q.keys, q.what, false};
    if (!typed.rows.isEmpty()) out << typed;
    // 1 when the quick keys' section was added, otherwise 0. The search for a group starts here,
    // so an action group with the same title as that section still gets its own.
    const qsizetype groupsFrom = out.size();
    for (const CodeAction& a : actions) {
        // The group's name is not among the searched fields, unlike the menu path in
        // menuSections().
        if (!matches({a.keys, a.what, a.action}, search)) continue;
        auto section = std::find_if(out.begin() + groupsFrom, out.end(),
                                    [&](const KeySection& s) { return s.title == a.group; });
        if (section == out.end()) {
            out << KeySection{a.group, {}};
            section = out.end() - 1;
        }
        section->rows << KeyRow{a.action, a.keys, a.what, a.custom};
    }
    return out;
}

std::optional<KindLabel> kindLabel(const QString& kind)
{
    if (kind == QLatin1String("built-in")) return std::nullopt;
    if (kind.contains(QLatin1String("your")) || kind.contains(QLatin1String("synced")))
        return KindLabel{QStringLiteral("yours \u00B7 ") + kind, true};
    return KindLabel{kind, false};
}

bool unbound(const QString& keys)
{
    return keys == QLatin1String("(unbound)");
}

QString pasteText(const CodeCommand& command)
{
    // No line break is added, so the text itself does not ask to be sent; pasteHelp() tells the
    // user to press Enter.
    return command.name + QLatin1Char(' ');
}

QString pasteHelp(const CodeCommand& command)
{
    return QStringLiteral("Put ") + command.name + QStringLiteral(" in Claude's message box. You press Enter");
}

QString refreshLabel(bool refreshing)
{
    return refreshing ? QStringLiteral("Refreshing\u2026") : QStringLiteral("Refresh from docs");
}

QString refreshHelp()
{
    return QStringLiteral("Download the latest command and key lists from ") + docsAddress;
}

}  // namespace CommandsContent
