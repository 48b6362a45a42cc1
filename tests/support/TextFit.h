#pragma once
#include <QFontMetrics>
#include <QLabel>

// Whether every line of a label's text shows in the room it was given: none is
// cut off below, none runs past its sides.
inline bool allLinesShow(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, label->text());
    return needed.height() <= room.height() && needed.width() <= room.width();
}
