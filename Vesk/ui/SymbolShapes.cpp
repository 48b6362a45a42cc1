#include "ui/SymbolShapes.h"

#include <QPainterPathStroker>
#include <QTransform>

namespace SymbolShapes {
namespace {

QPainterPath stroked(const QPainterPath& line, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line);
}

QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

// A diagonal arrow from `from` to `tip` with a corner-shaped head.
QPainterPath arrow(QPointF from, QPointF tip, QPointF headA, QPointF headB)
{
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(tip);
    line.moveTo(headA);
    line.lineTo(tip);
    line.lineTo(headB);
    return stroked(line, 2.0);
}

}  // namespace

QPainterPath person()
{
    QPainterPath p = circle(12, 7, 4.6);
    QPainterPath body;
    body.moveTo(3, 21.5);
    body.cubicTo(3, 15.5, 7, 13, 12, 13);
    body.cubicTo(17, 13, 21, 15.5, 21, 21.5);
    body.closeSubpath();
    return p.united(body);
}

QPainterPath personCircle()
{
    const QPainterPath inner = circle(12, 12, 9.4);
    QPainterPath p = circle(12, 12, 11).subtracted(inner).united(circle(12, 9.2, 3.7));
    QPainterPath body;
    body.moveTo(4.5, 22);
    body.cubicTo(5.5, 16.5, 8.5, 14.5, 12, 14.5);
    body.cubicTo(15.5, 14.5, 18.5, 16.5, 19.5, 22);
    body.closeSubpath();
    return p.united(body.intersected(inner));
}

QPainterPath minusCircle()
{
    QPainterPath bar;
    bar.addRoundedRect(QRectF(6.5, 10.9, 11, 2.2), 1.1, 1.1);
    return circle(12, 12, 11).subtracted(circle(12, 12, 9.2)).united(bar);
}

QPainterPath equalCircle()
{
    QPainterPath bars;
    bars.addRoundedRect(QRectF(7, 8.6, 10, 2.2), 1.1, 1.1);
    bars.addRoundedRect(QRectF(7, 13.2, 10, 2.2), 1.1, 1.1);
    return circle(12, 12, 11).subtracted(circle(12, 12, 9.2)).united(bars);
}

QPainterPath ellipsisCircle()
{
    QPainterPath p = circle(12, 12, 11).subtracted(circle(12, 12, 9.2));
    for (qreal x : {7.0, 12.0, 17.0}) p = p.united(circle(x, 12, 1.5));
    return p;
}

QPainterPath newspaper()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(2.5, 3.5, 19, 17), 2.2, 2.2);
    QPainterPath holes;
    holes.addRect(QRectF(5, 6.5, 6, 5));
    for (qreal y : {7.0, 10.0})
        holes.addRect(QRectF(12.5, y, 6.5, 1.5));
    for (qreal y : {13.5, 16.5})
        holes.addRect(QRectF(5, y, 14, 1.5));
    return p.subtracted(holes);
}

QPainterPath speaker()
{
    QPainterPath p;
    p.moveTo(2, 9);
    p.lineTo(6, 9);
    p.lineTo(11, 4.5);
    p.lineTo(11, 19.5);
    p.lineTo(6, 15);
    p.lineTo(2, 15);
    p.closeSubpath();
    for (qreal r : {4.0, 8.0}) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 45);
        arc.arcTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 45, -90);
        p.addPath(stroked(arc, 1.8));
    }
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath expand()  // arrows out to the lower-left and upper-right corners
{
    QPainterPath p = arrow({10, 14}, {3, 21}, {3, 14.5}, {9.5, 21});
    p.addPath(arrow({14, 10}, {21, 3}, {14.5, 3}, {21, 9.5}));
    return p;
}

QPainterPath shrink()  // arrows in from the lower-left and upper-right corners
{
    QPainterPath p = arrow({3, 21}, {10.5, 13.5}, {4, 13.5}, {10.5, 20});
    p.addPath(arrow({21, 3}, {13.5, 10.5}, {13.5, 4}, {20, 10.5}));
    return p;
}

QPainterPath ring()
{
    return circle(12, 12, 11).subtracted(circle(12, 12, 9.2));
}

QPainterPath pauseCircle()
{
    QPainterPath bars;
    bars.addRoundedRect(QRectF(8.4, 7, 2.4, 10), 1.1, 1.1);
    bars.addRoundedRect(QRectF(13.2, 7, 2.4, 10), 1.1, 1.1);
    return ring().united(bars);
}

QPainterPath checkmarkCircleFill()
{
    QPainterPath tick;
    tick.moveTo(7, 12.4);
    tick.lineTo(10.6, 16);
    tick.lineTo(17, 8.6);
    return circle(12, 12, 11).subtracted(stroked(tick, 2.4));
}

QPainterPath xmarkCircleFill()
{
    QPainterPath cross;
    cross.moveTo(8, 8);
    cross.lineTo(16, 16);
    cross.moveTo(16, 8);
    cross.lineTo(8, 16);
    return circle(12, 12, 11).subtracted(stroked(cross, 2.4));
}

QPainterPath arrowUpCircleFill()
{
    QPainterPath arrow;
    arrow.moveTo(12, 17.5);
    arrow.lineTo(12, 7);
    arrow.moveTo(7.5, 11.2);
    arrow.lineTo(12, 6.7);
    arrow.lineTo(16.5, 11.2);
    return circle(12, 12, 11).subtracted(stroked(arrow, 2.4));
}

namespace {

// A cuff on the left and a hand with its thumb raised, in the 24-unit square.
QPainterPath thumbOutline()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(2, 10, 4.5, 11), 1, 1);
    QPainterPath hand;
    hand.moveTo(8.5, 10.5);
    hand.lineTo(12, 3.5);
    hand.cubicTo(13.5, 2, 15.5, 3, 15, 5.5);
    hand.lineTo(14, 9.5);
    hand.lineTo(19.5, 9.5);
    hand.cubicTo(21.5, 9.5, 22, 11, 21.5, 12.5);
    hand.lineTo(19.5, 19.5);
    hand.cubicTo(19, 20.5, 18.5, 21, 17, 21);
    hand.lineTo(8.5, 21);
    hand.closeSubpath();
    p.addPath(hand);
    return p;
}

QPainterPath turnedDown(const QPainterPath& up) { return QTransform(1, 0, 0, -1, 0, 24).map(up); }

}  // namespace

QPainterPath thumbsUpFill()
{
    QPainterPath p = thumbOutline();
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath thumbsUp()
{
    QPainterPathStroker stroker;
    stroker.setWidth(1.6);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath p = stroker.createStroke(thumbOutline());
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath thumbsDownFill() { return turnedDown(thumbsUpFill()); }
QPainterPath thumbsDown() { return turnedDown(thumbsUp()); }

}  // namespace SymbolShapes
