#pragma once
#include "prompts/CodeDoc.h"
#include "prompts/MenuCommand.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class CommandsModel;

// What the commands window shows, as data: the tabs' titles, the search, the
// sections of each tab and the texts of its rows.
namespace CommandsContent {

// The tab titles, in order; a tab value past the last shows the last.
const QStringList& tabTitles();
int tabIndex(int tab);

// The search text without the spaces and tabs around it.
QString trimmed(const QString& search);
// Whether one of the fields holds the trimmed search, in any case (an empty search matches).
bool matches(const QStringList& fields, const QString& search);

struct MenuSection {
    QString title;  // the menu path
    QList<MenuCommand> items;
};
// The shown menu items, grouped by their menu path in order of first showing.
QList<MenuSection> menuSections(const QList<MenuCommand>& menus, const QString& search);

QList<CodeCommand> shownCommands(const QList<CodeCommand>& code, const QString& search);

struct KeyRow {
    QString id;    // the quick key's keys, or the action's name
    QString keys;
    QString what;
    bool custom = false;
    bool operator==(const KeyRow&) const = default;
};
struct KeySection {
    QString title;
    QList<KeyRow> rows;
    bool operator==(const KeySection&) const = default;
};
// The quick keys first (when any shows), then the actions by group.
QList<KeySection> keySections(const QList<QuickKey>& quick, const QList<CodeAction>& actions, const QString& search);

// The label under a command's description: none for a built-in.
struct KindLabel {
    QString text;
    bool accent = false;  // the user's own command
    bool operator==(const KindLabel&) const = default;
};
std::optional<KindLabel> kindLabel(const QString& kind);
// Whether a row's keys are drawn faint.
bool unbound(const QString& keys);

// What the Paste button hands to Claude: the name and one space.
QString pasteText(const CodeCommand& command);
QString pasteHelp(const CodeCommand& command);

QString refreshLabel(bool refreshing);
QString refreshHelp();
extern const QString windowTitle;
extern const QString searchPlaceholder;
extern const QString openClaudeHint;
extern const QString menusFootnote;
extern const QString quickSection;
extern const QString docsAddress;

}  // namespace CommandsContent
