#pragma once
#include "platform/Accessibility.h"

#include <QString>
#include <QUuid>

// One leaf item of Claude's menus as last read: where it sits, what it is
// called, its shortcut as Qt writes it, and the item itself, to press later.
// Valid only while the Claude process it was read from runs.
struct MenuCommand {
    QUuid id;       // new on every read
    QString menu;   // the menu titles above the item, joined by " › "
    QString title;
    QString keys;   // empty without a shortcut
    Accessibility::Handle element;
    bool enabled = true;  // as read: the item was not greyed out
};
