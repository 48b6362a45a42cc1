/*
 * Lets assistive tools see and press the entries of Qt menus and menu bars. Once
 * installMenuAccessible() has registered the factory, Qt's accessibility layer calls it for an
 * action, and an action that sits in a menu or menu bar gets a MenuItem. The item copies nothing:
 * name, state, position and shortcut are read from the live action and its menu at each request.
 * Its parent is the widget holding the action and its only possible child is the action's submenu,
 * so a tool can walk nested menus. Presses come in through the action interface and trigger the
 * action.
 */
#include "MenuAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace {

// The toolkit's form of a shortcut: "Ctrl+Shift+V" as "<Control><Shift>v".
QString binding(const QKeySequence& shortcut)
{
    // An empty sequence has no first key to read. Of a longer one only the first combination
    // counts: "Ctrl+K, Ctrl+C" gives "<Control>k".
    if (shortcut.isEmpty()) return {};
    const QKeyCombination key = shortcut[0];
    QString out;
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    if (mods & Qt::ControlModifier) out += QStringLiteral("<Control>");
    if (mods & Qt::ShiftModifier) out += QStringLiteral("<Shift>");
    if (mods & Qt::AltModifier) out += QStringLiteral("<Alt>");
    if (mods & Qt::MetaModifier) out += QStringLiteral("<Super>");
    // Named without its modifiers, which are already in out, and in portable text, so the result
    // doesn't change with the user's language. Single characters go to lower case, while a name
    // such as F5 stays as it is.
    const QString name = QKeySequence(key.key()).toString(QKeySequence::PortableText);
    return out + (name.size() == 1 ? name.toLower() : name);
}

// An action can be attached to several widgets; the first menu or menu bar wins and others, such
// as tool bars, are passed over. Null means it is in no menu.
QWidget* ownerOf(QAction* action)
{
    for (QObject* object : action->associatedObjects())
        if (qobject_cast<QMenu*>(object) || qobject_cast<QMenuBar*>(object)) return static_cast<QWidget*>(object);
    return nullptr;
}

class MenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItem(QWidget* owner, QAction* action) : m_owner(owner), m_action(action) {}

    // Turns false as soon as the widget or the action is destroyed. Ask this first, since text(),
    // role(), state() and the child methods use the action without checking.
    bool isValid() const override { return m_owner && m_action; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override { return m_owner ? m_owner->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner); }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compared by underlying object, so any interface for the submenu matches, not just one
        // particular pointer.
        return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return QString(m_action->text()).remove(QLatin1Char('&'));
        if (t == QAccessible::Accelerator) return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Menus report an entry's place in their own coordinates, so the corner is mapped to the
    // screen and the size kept. QMenu and QMenuBar each have their own actionGeometry, hence two
    // branches; a destroyed owner matches neither and gives an empty rectangle.
    QRect rect() const override
    {
        if (auto* menu = qobject_cast<QMenu*>(m_owner.data()))
            return QRect(menu->mapToGlobal(menu->actionGeometry(m_action).topLeft()), menu->actionGeometry(m_action).size());
        if (auto* bar = qobject_cast<QMenuBar*>(m_owner.data()))
            return QRect(bar->mapToGlobal(bar->actionGeometry(m_action).topLeft()), bar->actionGeometry(m_action).size());
        return {};
    }
    QAccessible::Role role() const override
    {
        return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.disabled = !m_action->isEnabled();
        s.focusable = true;
        s.invisible = !m_action->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is a second base at its own address, which a
        // plain void pointer to this would miss.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Any other action name is ignored, as is a press on a disabled entry.
        if (name == pressAction() && m_action->isEnabled()) m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        const QString key = binding(m_action->shortcut());
        if (name != pressAction() || key.isEmpty()) return {};
        return {key};
    }

private:
    // Both pointers are weak: the item owns neither object, and each pointer clears itself when
    // its object is deleted.
    QPointer<QWidget> m_owner;
    QPointer<QAction> m_action;
};

// Qt tries an object's class name and then those of its base classes, so subclasses of QAction
// arrive here too. Returning null leaves the object to other factories; a returned item belongs to
// Qt's accessibility cache.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QAction")) return nullptr;
    auto* action = qobject_cast<QAction*>(object);
    QWidget* owner = action ? ownerOf(action) : nullptr;
    return owner ? new MenuItem(owner, action) : nullptr;
}

}  // namespace

void installMenuAccessible()
{
    QAccessible::installFactory(factory);
}
