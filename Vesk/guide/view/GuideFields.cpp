/*
 * Turns Return, Enter and Esc into calls to the owner's callbacks and passes other keys to the
 * growing text edit.
 */
#include "guide/view/GuideFields.h"

#include <QKeyEvent>

GuideField::GuideField(int minLines, int maxLines, const QString& placeholder, QWidget* parent)
    : GrowingTextEdit(minLines, maxLines, parent)
{
    setPlaceholderText(placeholder);
}

void GuideField::keyPressEvent(QKeyEvent* event)
{
    const bool ret = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (ret && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        // Without a callback the key is still swallowed, so no line break appears.
        if (onReturn) onReturn();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (onEscape) onEscape();
        return;
    }
    GrowingTextEdit::keyPressEvent(event);
}
