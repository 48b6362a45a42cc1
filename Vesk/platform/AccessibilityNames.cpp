/*
 * Translates elements already copied out of another application into "AX" role names and
 * attributes, and turns a key binding's text into a menu shortcut. The element functions read only
 * the plain data handed to them, so a field the read did not fetch comes out as nothing or empty
 * rather than being asked for here. The shortcut path is separate: menuKey picks the accelerator
 * out of the binding, rewrites it in Qt's spelling, lets QKeySequence parse it, then splits the
 * result into modifiers and either a glyph or a character. The only shared state is a constant
 * table of key names.
 */
#include "platform/AccessibilityNames.h"

#include "platform/ModifierFlags.h"

#include <QHash>
#include <QKeySequence>

namespace AccessibilityNames {

namespace {

using A = Accessibility;

// These roles are missing from the switch in role() because their name depends on states, so they
// reach the check after it through the default case.
bool isTextRole(int role)
{
    return role == A::roleText || role == A::roleEntry || role == A::roleParagraph;
}

}  // namespace

QString role(const Accessibility::Element& e)
{
    // EDITABLE tells a combo box one can type in from one that only offers choices, and later a
    // text field from static text.
    const bool editable = e.has(A::stateEditable);
    switch (e.role) {
    case A::rolePushButton: return QStringLiteral("AXButton");
    case A::roleCheckBox: return QStringLiteral("AXCheckBox");
    // A toggle that opens and closes a section of the window is a disclosure.
    case A::roleToggleButton:
        return e.has(A::stateExpandable) ? QStringLiteral("AXDisclosureTriangle") : QStringLiteral("AXCheckBox");
    case A::roleRadioButton: return QStringLiteral("AXRadioButton");
    case A::roleComboBox: return editable ? QStringLiteral("AXComboBox") : QStringLiteral("AXPopUpButton");
    case A::rolePushButtonMenu: return QStringLiteral("AXMenuButton");
    case A::roleLink: return QStringLiteral("AXLink");
    case A::roleTableRow:
    case A::roleListItem:
    case A::roleTreeItem: return QStringLiteral("AXRow");
    case A::roleTableCell: return QStringLiteral("AXCell");
    case A::roleSlider: return QStringLiteral("AXSlider");
    case A::roleSpinButton: return QStringLiteral("AXIncrementor");
    case A::rolePageTab: return QStringLiteral("AXTab");
    // Named without looking at the states, so a password field stays a text field even when the
    // application reports neither EDITABLE nor SINGLE_LINE.
    case A::rolePasswordText: return QStringLiteral("AXTextField");
    case A::roleMenuBar: return QStringLiteral("AXMenuBar");
    // The toolkit puts menus straight into the bar; Qt puts items there.
    case A::roleMenu:
        // The parent's role decides, and it is roleInvalid where the read did not know it; such a
        // menu is an AXMenu.
        return e.parentRole == A::roleMenuBar ? QStringLiteral("AXMenuBarItem") : QStringLiteral("AXMenu");
    case A::rolePopupMenu: return QStringLiteral("AXMenu");
    case A::roleMenuItem:
    case A::roleCheckMenuItem:
    case A::roleRadioMenuItem:
    case A::roleTearoffMenuItem:
        return e.parentRole == A::roleMenuBar ? QStringLiteral("AXMenuBarItem") : QStringLiteral("AXMenuItem");
    case A::roleLabel:
    case A::roleStatic: return QStringLiteral("AXStaticText");
    case A::roleFrame:
    case A::roleWindow:
    case A::roleDialog: return QStringLiteral("AXWindow");
    case A::roleApplication: return QStringLiteral("AXApplication");
    case A::roleTable: return QStringLiteral("AXTable");
    case A::roleTree:
    case A::roleTreeTable: return QStringLiteral("AXOutline");
    case A::roleList:
    case A::roleListBox: return QStringLiteral("AXList");
    case A::roleScrollPane: return QStringLiteral("AXScrollArea");
    case A::roleImage: return QStringLiteral("AXImage");
    default: break;
    }
    if (isTextRole(e.role)) {
        // The order matters: MULTI_LINE is tested first, so a multi-line text is an AXTextArea
        // whether or not it can be edited. What is neither multi-line, editable nor single-line,
        // such as a plain paragraph, is static text.
        if (e.has(A::stateMultiLine)) return QStringLiteral("AXTextArea");
        if (editable || e.has(A::stateSingleLine)) return QStringLiteral("AXTextField");
        return QStringLiteral("AXStaticText");
    }
    // Panels, fillers, groupings and any role number the switch does not know end here, so every
    // element gets a name.
    return QStringLiteral("AXGroup");
}

QString title(const Accessibility::Element& e)
{
    return e.name.isEmpty() ? e.description : e.name;
}

QString description(const Accessibility::Element& e)
{
    return title(e);
}

std::optional<QString> value(const Accessibility::Element& e)
{
    // Empty optional and empty string differ: the first means no text was read (fieldText not
    // asked for, or no text held), the second a text that is empty.
    return e.text;
}

std::optional<QPoint> position(const Accessibility::Element& e)
{
    // The frame is there only when the read asked for fieldFrame and got one; nothing is returned
    // instead of a point at 0,0, which would be a real position.
    if (!e.frame) return std::nullopt;
    return e.frame->topLeft();
}

std::optional<QSize> size(const Accessibility::Element& e)
{
    if (!e.frame) return std::nullopt;
    return e.frame->size();
}

bool enabled(const Accessibility::Element& e)
{
    return e.has(A::stateEnabled);
}

namespace {

// The menu glyph codes of keys that have no character of their own.
int glyphOf(int key)
{
    // 0 is the answer for "no glyph"; menuKey then writes the key as a character instead.
    switch (key) {
    case Qt::Key_Tab: return 2;
    case Qt::Key_Enter: return 4;
    case Qt::Key_Space: return 9;
    case Qt::Key_Return: return 11;
    case Qt::Key_Backspace: return 23;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 100;
    case Qt::Key_Right: return 101;
    case Qt::Key_Up: return 104;
    case Qt::Key_Down: return 106;
    default: return 0;
    }
}

// The toolkit's key names that Qt spells otherwise.
const QHash<QString, QString>& toolkitKeys()
{
    // Keys are in lower case because both lookups lower the text first. The values are the
    // spellings QKeySequence reads in its portable form.
    static const QHash<QString, QString> names{
        {QStringLiteral("return"), QStringLiteral("Return")},     {QStringLiteral("kp_enter"), QStringLiteral("Enter")},
        {QStringLiteral("escape"), QStringLiteral("Esc")},        {QStringLiteral("backspace"), QStringLiteral("Backspace")},
        {QStringLiteral("tab"), QStringLiteral("Tab")},           {QStringLiteral("space"), QStringLiteral("Space")},
        {QStringLiteral("left"), QStringLiteral("Left")},         {QStringLiteral("right"), QStringLiteral("Right")},
        {QStringLiteral("up"), QStringLiteral("Up")},             {QStringLiteral("down"), QStringLiteral("Down")},
        {QStringLiteral("delete"), QStringLiteral("Del")},        {QStringLiteral("plus"), QStringLiteral("+")},
        {QStringLiteral("minus"), QStringLiteral("-")},           {QStringLiteral("comma"), QStringLiteral(",")},
        {QStringLiteral("period"), QStringLiteral(".")},          {QStringLiteral("slash"), QStringLiteral("/")},
        {QStringLiteral("equal"), QStringLiteral("=")},
    };
    return names;
}

// "<Control><Shift>v" as Qt writes it ("Ctrl+Shift+V"); empty when it is no accelerator.
QString fromToolkitForm(QString text)
{
    // Each turn takes one "<...>" off the front. "<Control><Shift>v" collects Ctrl, then Shift,
    // leaves "v", and is joined as "Ctrl+Shift+V". An unclosed bracket or an unknown modifier
    // gives up on the whole text, since dropping the modifier would report a different shortcut.
    QStringList keys;
    while (text.startsWith(QLatin1Char('<'))) {
        const qsizetype end = text.indexOf(QLatin1Char('>'));
        if (end < 0) return {};
        const QString modifier = text.mid(1, end - 1).toLower();
        text = text.mid(end + 1);
        if (modifier == QLatin1String("control") || modifier == QLatin1String("ctrl")
            || modifier == QLatin1String("primary"))
            keys << QStringLiteral("Ctrl");
        else if (modifier == QLatin1String("shift"))
            keys << QStringLiteral("Shift");
        else if (modifier == QLatin1String("alt") || modifier == QLatin1String("mod1"))
            keys << QStringLiteral("Alt");
        else if (modifier == QLatin1String("super") || modifier == QLatin1String("meta")
                 || modifier == QLatin1String("mod4"))
            keys << QStringLiteral("Meta");
        else
            return {};
    }
    // Modifiers with no key after them are no shortcut.
    if (text.isEmpty()) return {};
    const auto named = toolkitKeys().constFind(text.toLower());
    // Table names come first ("plus" becomes "+"), then single characters in upper case; longer
    // names such as "F5" pass unchanged for Qt to parse.
    keys << (named != toolkitKeys().constEnd() ? *named : text.size() == 1 ? text.toUpper() : text);
    return keys.join(QLatin1Char('+'));
}

}  // namespace

std::optional<MenuKey> menuKey(const QString& keyBinding)
{
    // The toolkit's binding lists mnemonic, key path and accelerator with ";".
    QString accelerator = keyBinding.trimmed();
    // The accelerator is the last part: "_P;;<Control>v" gives "<Control>v", while "_P;;" gives an
    // empty text and so no shortcut.
    if (accelerator.contains(QLatin1Char(';'))) accelerator = accelerator.section(QLatin1Char(';'), -1).trimmed();
    if (accelerator.isEmpty()) return std::nullopt;
    // Text already in Qt's form, such as "Ctrl+V", matches none of these cases and goes to the
    // parser as it is.
    if (accelerator.startsWith(QLatin1Char('<'))) accelerator = fromToolkitForm(accelerator);
    else if (accelerator.size() == 1) accelerator = accelerator.toUpper();
    else if (const auto named = toolkitKeys().constFind(accelerator.toLower()); named != toolkitKeys().constEnd())
        accelerator = *named;  // a key alone, in the toolkit's spelling
    if (accelerator.isEmpty()) return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(accelerator, QKeySequence::PortableText);
    // A menu key is one key press, so a chord such as "Ctrl+K, Ctrl+C", which parses to two, is
    // turned down.
    if (sequence.isEmpty() || sequence.count() != 1) return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const int key = int(combination.key());
    if (key == 0 || key == Qt::Key_unknown) return std::nullopt;

    const quint64 flags = ModifierFlags::fromKeys(combination.keyboardModifiers());
    MenuKey out;
    if (flags & ModifierFlags::shift) out.cmdModifiers |= 1;
    if (flags & ModifierFlags::option) out.cmdModifiers |= 2;
    if (flags & ModifierFlags::control) out.cmdModifiers |= 4;
    // This bit is inverted: it is set when Command is absent. Flags with shift alone give 1 + 8 =
    // 9.
    if (!(flags & ModifierFlags::command)) out.cmdModifiers |= 8;
    out.cmdGlyph = glyphOf(key);
    if (out.cmdGlyph == 0) {
        // Written without the modifiers, which cmdModifiers already carries. A key with neither
        // glyph nor single character gets its name, so Delete becomes "DEL".
        const QString written = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
        if (written.isEmpty()) return std::nullopt;
        out.cmdChar = written.toUpper();
    }
    return out;
}

}  // namespace AccessibilityNames
