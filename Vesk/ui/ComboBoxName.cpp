/*
 * Registers a factory through which Qt's accessibility gets a NamedComboBox for a combo box. Qt
 * keeps the interface it has once made for an object, so install() has to run before a box is
 * first asked about. NamedComboBox holds no state: its answers are read from the live box at each
 * call.
 */
#include "ui/ComboBoxName.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>

namespace ComboBoxName {
namespace {

// Qt's own combo box as a screen reader meets it (its list, its field, its actions),
// but named by a name of its own.
class NamedComboBox : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    // The list is child 0 and the text field, in an editable box, child 1. child() and
    // indexOfChild() must keep to the same numbering, or a screen reader walking the children
    // loses its place.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        if (child->object() == box()->view()) return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, so it is mapped into the field before the test.
        // Elsewhere null means that no child lies there and the box itself is meant.
        if (box()->isEditable() && box()->lineEdit()->rect().contains(box()->lineEdit()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }
    // The field is where the typing goes in an editable box; otherwise the box has the focus
    // itself.
    QAccessibleInterface* focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // The accessible name, else the label's text: never the value.
            return QAccessibleWidget::text(t);
        case QAccessible::Value:
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // The popup counts as open while its list is visible, the same test doAction() uses to
        // choose between showing and hiding.
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        // Both actions toggle the popup; a name that is neither does nothing.
        if (name != showMenuAction() && name != pressAction()) return;
        if (box()->view()->isVisible()) box()->hidePopup();
        else box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* comboFactory(const QString& key, QObject* object)
{
    // Asked for each class from the most derived up: answer the first, for the object's own.
    auto* box = qobject_cast<QComboBox*>(object);
    // Null passes the question on to the factories installed earlier, so widgets of other kinds
    // keep their usual interfaces.
    if (!box || key != QLatin1String(object->metaObject()->className())) return nullptr;
    return new NamedComboBox(box);
}

}  // namespace

void install()
{
    // The initialiser of a local static runs once, at the first call.
    static const bool done = [] {
        QAccessible::installFactory(comboFactory);
        return true;
    }();
    (void)done;
}

}  // namespace ComboBoxName
