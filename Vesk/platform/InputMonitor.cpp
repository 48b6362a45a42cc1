/*
 * Translates held Key bits into the design's flags by way of Qt's modifiers, and judges from a key
 * press's flags and text whether it types anything.
 */
#include "platform/InputMonitor.h"

#include "platform/ModifierFlags.h"

quint64 InputMonitor::flagsOf(unsigned keys)
{
    Qt::KeyboardModifiers held;
    if (keys & shift) held |= Qt::ShiftModifier;
    if (keys & control) held |= Qt::ControlModifier;
    if (keys & alt) held |= Qt::AltModifier;
    if (keys & super) held |= Qt::MetaModifier;
    return ModifierFlags::fromKeys(held);
}

bool InputMonitor::KeyDown::typesText() const
{
    if (flags & (ModifierFlags::command | ModifierFlags::control)) return false;
    // One character that passes is enough; empty text falls through to false.
    for (const QChar c : text) {
        // Control characters and the private range where function keys land type nothing.
        if (c.category() == QChar::Other_Control) continue;
        if (c.unicode() >= 0xF700 && c.unicode() <= 0xF8FF) continue;
        return true;
    }
    return false;
}
