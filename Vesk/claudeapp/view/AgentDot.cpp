/*
 * Draws a status mark from a working flag and an unread count. Both set() and paintEvent() let
 * DockFaces::mark() choose, so visibility, tooltip and drawing agree.
 */
#include "claudeapp/view/AgentDot.h"

#include "claudeapp/DockFaces.h"
#include "ui/UnreadBadge.h"

#include <QPainter>
#include <QPainterPath>

AgentDot::AgentDot(bool working, int unread, QWidget* parent) : QWidget(parent), m_working(working), m_unread(unread)
{
    setFixedSize(side, side);
    set(working, unread);
}

void AgentDot::set(bool working, int unread)
{
    m_working = working;
    m_unread = unread;
    const auto mark = DockFaces::mark(unread, working);
    setToolTip(mark == DockFaces::Mark::unread ? UnreadBadge::tooltipText() : QString());
    setVisible(mark != DockFaces::Mark::none);
    // Needed when the dot stays visible but its mark changes, as showing a shown widget repaints
    // nothing.
    update();
}

void AgentDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);
    switch (DockFaces::mark(m_unread, m_working)) {
    case DockFaces::Mark::none: return;
    case DockFaces::Mark::unread:
        p.setPen(Qt::NoPen);
        p.setBrush(UnreadBadge::color());
        p.drawEllipse(box);
        return;
    case DockFaces::Mark::working: {
        const QColor accent = palette().color(QPalette::Highlight);
        // Half the 1.5 pen is taken off each side, so the whole stroke stays inside the box.
        const QRectF ring = box.adjusted(0.75, 0.75, -0.75, -0.75);
        // The left half filled: the outline trimmed to its first half, turned a quarter.
        QPainterPath half;
        half.moveTo(ring.center());
        // Qt counts angles counterclockwise from three o'clock: 180 degrees from 90 run from the
        // top through the left to the bottom.
        half.arcTo(ring, 90, 180);
        half.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawPath(half);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 1.5));
        p.drawEllipse(ring);
        return;
    }
    }
}
