/*
 * Flattens the accessibility tree of a window into a list of controls and draws messages from it.
 * walk() goes down the tree, choosing by state and role, and describe() words where each control
 * sits. silent(), shared() and count() each make a fresh list through controls(), so they see the
 * window as it is at that moment, and all three judge names by inWords().
 */
#include "AccessibleWalk.h"

#include "ui/Symbols.h"

#include <QAccessible>
#include <QHash>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QWidget>

namespace AccessibleWalk {
namespace {

// What a screen reader offers as something to press, tick, type into or pick.
bool controlRole(QAccessible::Role role)
{
    // These roles are listed even when they do not take the keyboard; a part with another role is
    // listed only when it is focusable.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropGrid:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char* key = roles.valueToKey(role);
    // A role without a key in the enum gives a null pointer and is written as its number.
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// Builds a text such as "QTableView #4 #files in NotesPanel": the class, the index for a part
// without an object, the object name, a tooltip and the surrounding widget.
QString describe(QAccessibleInterface* i)
{
    QObject* o = i->object();
    QAccessibleInterface* at = i;
    QString index;
    // A row or cell of an item view has no object of its own: name it by its view.
    while (!o && at->parent()) {
        // Taken at the first step only, so it stays the index of the part itself even when the
        // climb goes on past a parent that has no object either.
        if (index.isEmpty()) index = QStringLiteral(" #") + QString::number(at->parent()->indexOfChild(at));
        at = at->parent();
        o = at->object();
    }
    if (!o) return QStringLiteral("?");
    QString out = QString::fromLatin1(o->metaObject()->className()) + index;
    if (!o->objectName().isEmpty()) out += QStringLiteral(" #") + o->objectName();
    if (auto* w = qobject_cast<QWidget*>(o)) {
        if (!w->toolTip().isEmpty()) out += QStringLiteral(" tip \"") + w->toolTip().left(40) + QLatin1Char('"');
        // Names the nearest ancestor whose class does not begin with Q, skipping Qt's plain
        // containers; when there is none, the topmost widget.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p->parentWidget() == nullptr || p->metaObject()->className()[0] != 'Q') {
                out += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
                break;
            }
    }
    return out;
}

void walk(QAccessibleInterface* i, QList<Control>& out, int depth)
{
    // A child may come back null or no longer valid, and the depth limit ends the walk on a tree
    // that nests without end.
    if (!i || !i->isValid() || depth > 60) return;
    const QAccessible::State state = i->state();
    // Leaves out the whole subtree, not just this part.
    if (state.invisible) return;
    const QAccessible::Role role = i->role();
    // Depth 0 is the window itself, which is walked but not listed.
    if (depth > 0 && (state.focusable || controlRole(role))) {
        QString name = i->text(QAccessible::Name).trimmed();
        // A drop-down's name on this desktop is its value; the label it is labelled by
        // is what a screen reader names it with.
        if (role == QAccessible::ComboBox) {
            const auto labels = i->relations(QAccessible::Label);
            name = labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name).trimmed();
            // Without a label the name falls back to the box's own, often its value, which
            // silent() then reports. A label with empty text leaves the name empty instead.
            if (name.isEmpty() && labels.isEmpty()) name = i->text(QAccessible::Name).trimmed();
        }
        // Filled by position: the order must match the fields of Control.
        out.append({roleName(role), name, i->text(QAccessible::Value).trimmed(), describe(i), bool(state.focusable),
                    i->object() != nullptr});
    }
    const int n = i->childCount();
    for (int k = 0; k < n; ++k) walk(i->child(k), out, depth + 1);
}

}  // namespace

QList<Control> controls(QWidget* window)
{
    QList<Control> out;
    walk(QAccessible::queryAccessibleInterface(window), out, 0);
    return out;
}

bool inWords(const QString& name)
{
    // Matches small letters joined by dots, as in "leaf.fill". A file name such as "notes.txt"
    // matches too and so does not count as words.
    static const QRegularExpression dotted(QStringLiteral("^[a-z]+(\\.[a-z]+)+$"));
    // One letter, digit or pictorial sign anywhere is enough: "✓" passes, "+" or "…" alone does
    // not.
    static const QRegularExpression letters(QStringLiteral("\\p{L}|\\p{N}|\\p{So}"), QRegularExpression::UseUnicodePropertiesOption);
    const QString n = name.trimmed();
    if (n.isEmpty() || Symbols::names().contains(n) || dotted.match(n).hasMatch()) return false;
    return letters.match(n).hasMatch();
}

QStringList silent(const QString& where, QWidget* window)
{
    QStringList out;
    for (const Control& c : controls(window)) {
        // Must come before the test for words: a box showing "Daily" and heard as "Daily" would
        // pass that one.
        if (c.role == QLatin1String("ComboBox") && !c.value.isEmpty() && c.name == c.value) {
            out << where + QStringLiteral(": ComboBox heard by its value \"") + c.value + QStringLiteral("\": ") + c.where;
            continue;
        }
        if (inWords(c.name)) continue;
        out << where + QStringLiteral(": ") + c.role + (c.name.isEmpty() ? QStringLiteral(" without a name: ")
                                                                          : QStringLiteral(" named \"") + c.name + QStringLiteral("\": "))
                   + c.where;
    }
    return out;
}

QStringList shared(const QString& where, QWidget* window)
{
    QHash<QString, QStringList> byName;
    // A QHash has no fixed order, so the names are kept here as first met and the lines come out
    // in the order of the tree.
    QStringList order;
    for (const Control& c : controls(window)) {
        // Rows and cells are left out, as lists may well repeat an entry; names not in words are
        // for silent() to report.
        if (!c.focusable || !c.widget || !inWords(c.name)) continue;
        if (!byName.contains(c.name)) order << c.name;
        byName[c.name] << c.where;
    }
    QStringList out;
    for (const QString& name : order)
        if (byName[name].size() > 1)
            out << where + QStringLiteral(": \"") + name + QStringLiteral("\" names ") + byName[name].join(QStringLiteral(", "));
    return out;
}

// With 12 controls, 3 of them without words, this gives "3 of 12". A drop-down heard by its value
// counts as named here, so silent() can return more lines than the first number.
QString count(QWidget* window)
{
    const QList<Control> all = controls(window);
    qsizetype unnamed = 0;
    for (const Control& c : all)
        if (!inWords(c.name)) ++unnamed;
    return QString::number(unnamed) + QStringLiteral(" of ") + QString::number(all.size());
}

}  // namespace AccessibleWalk
