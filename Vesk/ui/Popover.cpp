/*
 * Places a pop-up beside its anchor and ends its life with the first hide.
 */
#include "ui/Popover.h"

#include <QGuiApplication>
#include <QScreen>

Popover::Popover(QWidget* owner) : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void Popover::showAt(QWidget* anchor, Edge edge)
{
    // The position is worked out from width() and height(), so the size must be settled first.
    adjustSize();
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    QPoint at(top.x() - width() / 2, edge == Edge::below ? top.y() + anchor->height() + 4 : top.y() - height() - 4);
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // For a pop-over wider than the screen the upper bound would fall below the lower; qMax
        // then pins it to the left edge.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - width())));
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - height())));
    }
    move(at);
    show();
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
    deleteLater();
}
