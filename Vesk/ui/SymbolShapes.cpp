/*
 * Builds symbol outlines as filled QPainterPaths on a 24-unit square, with y growing downwards and
 * the centre at (12, 12). Lines are first turned into fillable areas by the stroking helpers, and
 * pieces are then combined by union, by subtraction or by plain appending. Cut-outs are real
 * holes, so the background shows through them. Paths made by appending may hold overlapping
 * contours, and those functions set the winding fill rule so that overlaps stay filled. The
 * functions share no state, and each call builds its path anew.
 */
#include "ui/SymbolShapes.h"

#include <QPainterPathStroker>
#include <QTransform>

namespace SymbolShapes {
namespace {

// Returns the area a pen of this width would cover, half on each side of the line, so the result
// is filled and not stroked again. Round caps add another half width at open ends: a line from x
// 9.5 to 14.5 at width 1.8 covers 8.6 to 15.4.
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
    // A second subpath draws the head in one go from headA through the tip to headB, so the corner
    // at the tip gets a round join.
    line.moveTo(headA);
    line.lineTo(tip);
    line.lineTo(headB);
    return stroked(line, 2.0);
}

}  // namespace

QPainterPath person()
{
    // The head ends at y 11.6 and the shoulders peak at 13, which leaves a gap of 1.4 units
    // between them.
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
    // The body runs down to y 22, past the inner disk's lowest point at 21.4. Clipping it to that
    // disk makes the shoulders end at the ring instead of sticking out below it.
    return p.united(body.intersected(inner));
}

QPainterPath minusCircle()
{
    QPainterPath bar;
    // The corner radius is half the height of 2.2, so the ends are half circles. The bar spans 6.5
    // to 17.5 and 10.9 to 13.1, centred on 12 both ways.
    bar.addRoundedRect(QRectF(6.5, 10.9, 11, 2.2), 1.1, 1.1);
    return circle(12, 12, 11).subtracted(circle(12, 12, 9.2)).united(bar);
}

QPainterPath equalCircle()
{
    QPainterPath bars;
    // The bars cover y 8.6 to 10.8 and 13.2 to 15.4, so the gap of 2.4 between them is centred on
    // 12.
    bars.addRoundedRect(QRectF(7, 8.6, 10, 2.2), 1.1, 1.1);
    bars.addRoundedRect(QRectF(7, 13.2, 10, 2.2), 1.1, 1.1);
    return circle(12, 12, 11).subtracted(circle(12, 12, 9.2)).united(bars);
}

QPainterPath questionCircle()
{
    QPainterPath hook;
    hook.moveTo(8.9, 9.4);
    hook.cubicTo(8.9, 5.6, 15.1, 5.6, 15.1, 9.4);
    hook.cubicTo(15.1, 11.8, 12, 11.9, 12, 14.4);
    // The hook's round cap ends at y 15.4 and the dot begins at 16.3, so the two stay apart by
    // 0.9.
    return circle(12, 12, 11).subtracted(circle(12, 12, 9.2)).united(stroked(hook, 2.0)).united(circle(12, 17.6, 1.3));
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
    // The picture hole and the two short lines beside it both end at y 11.5. The holes must not
    // overlap, since they share one path under the default odd-even rule, where an overlap would
    // be left uncut.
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
        // arcMoveTo puts the pen on the arc's start; without it, arcTo would first draw a line
        // from the origin. Angles run counter-clockwise from three o'clock, so 45 with a sweep of
        // -90 bulges to the right: for r = 4 it reaches x 16, for r = 8 it reaches 20.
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
    // This is the first arrow turned half round the centre: (3, 21) becomes (21, 3). Change the
    // points of both together to keep the symbol balanced.
    p.addPath(arrow({14, 10}, {21, 3}, {14.5, 3}, {21, 9.5}));
    return p;
}

QPainterPath shrink()  // arrows in from the lower-left and upper-right corners
{
    QPainterPath p = arrow({3, 21}, {10.5, 13.5}, {4, 13.5}, {10.5, 20});
    // As in expand(), each point is 24 minus its partner's coordinates, so the tips stop at (10.5,
    // 13.5) and (13.5, 10.5) and leave the middle open.
    p.addPath(arrow({21, 3}, {13.5, 10.5}, {13.5, 4}, {20, 10.5}));
    return p;
}

QPainterPath ring()
{
    // Radii 11 and 9.2 give a band 1.8 thick with a margin of 1 unit to the square's edge.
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
    // The tick is stroked before it is subtracted, because subtracting the bare line would remove
    // the area enclosed by its points and not a line of even width.
    return circle(12, 12, 11).subtracted(stroked(tick, 2.4));
}

QPainterPath xmarkCircleFill()
{
    QPainterPath cross;
    cross.moveTo(8, 8);
    cross.lineTo(16, 16);
    // moveTo starts a separate subpath; a lineTo here would join the two strokes along the right
    // side.
    cross.moveTo(16, 8);
    cross.lineTo(8, 16);
    return circle(12, 12, 11).subtracted(stroked(cross, 2.4));
}

namespace {

// A round glass with its handle to the lower right, and a sign in the glass.
QPainterPath magnifier(bool plus)
{
    QPainterPath handle;
    // The handle starts about 7.35 units from the glass's centre, between the rim's radii of 6.1
    // and 8, so the union joins it to the rim without a gap.
    handle.moveTo(15.2, 15.2);
    handle.lineTo(21, 21);
    QPainterPath sign;
    sign.moveTo(6.5, 10);
    sign.lineTo(13.5, 10);
    if (plus) {
        sign.moveTo(10, 6.5);
        sign.lineTo(10, 13.5);
    }
    return circle(10, 10, 8).subtracted(circle(10, 10, 6.1)).united(stroked(handle, 3.2)).united(stroked(sign, 2.1));
}

}  // namespace

QPainterPath plusMagnifier() { return magnifier(true); }

QPainterPath minusMagnifier() { return magnifier(false); }

QPainterPath arrowUpCircleFill()
{
    QPainterPath arrow;
    arrow.moveTo(12, 17.5);
    // The shaft stops 0.3 below the head's tip, so its round cap stays under the head's rounded
    // point.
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
    // The cuff ends at x 6.5 and the hand starts at 8.5. The gap of 2 has to outlast the outlined
    // form, whose stroke of 1.6 takes 0.8 from each side and leaves 0.4.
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

// Maps y to 24 - y and keeps x, so the thumb's y of 3.5 becomes 20.5 while the cuff stays on the
// left. This is a mirror image, not a half turn, and applying it twice gives the first shape back.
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
    // Both contours are closed, so there are no open ends and the stroker's cap style, left at its
    // default, has no effect.
    QPainterPath p = stroker.createStroke(thumbOutline());
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath thumbsDownFill() { return turnedDown(thumbsUpFill()); }
QPainterPath thumbsDown() { return turnedDown(thumbsUp()); }

QPainterPath ellipsis()
{
    QPainterPath p;
    // Centres 7 apart with a radius of 2.3 leave 2.4 between dots, so they can be appended without
    // a union.
    for (qreal x : {5.0, 12.0, 19.0}) p.addPath(circle(x, 12, 2.3));
    return p;
}

namespace {

QPainterPath roundedBox(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

QPainterPath outline(const QPainterPath& shape, qreal width)
{
    // The stroke is centred on the shape's edge and so reaches half a width beyond it: a box
    // starting at x 2.5 with width 1.6 begins at 1.7. Shapes passed in need that much room inside
    // the square.
    QPainterPath p = stroked(shape, width);
    p.setFillRule(Qt::WindingFill);
    return p;
}

// Shared by both archive boxes: the filled one cuts this area out, the outlined one adds it as
// ink.
QPainterPath handleSlot()
{
    QPainterPath line;
    line.moveTo(9.5, 12.5);
    line.lineTo(14.5, 12.5);
    return stroked(line, 1.8);
}

// A rounded bubble with its tail at the lower right.
QPainterPath bubbleOutline()
{
    QPainterPath p = roundedBox(QRectF(2.5, 3.5, 19, 14), 5);
    QPainterPath tail;
    tail.moveTo(14, 16);
    tail.lineTo(20.5, 21);
    tail.lineTo(19, 14);
    tail.closeSubpath();
    // The tail's upper points lie inside the body. The union drops those buried edges, which
    // bubbleRight() would otherwise stroke as lines across the bubble.
    p = p.united(tail);
    return p;
}

}  // namespace

QPainterPath archiveboxFill()
{
    // The lid ends at y 8.5 and the box starts at 9.5, so a gap of 1 unit separates them without
    // any outline.
    QPainterPath p = roundedBox(QRectF(2, 3.5, 20, 5), 1.2).united(roundedBox(QRectF(3.5, 9.5, 17, 11), 1.5));
    return p.subtracted(handleSlot());
}

QPainterPath archivebox()
{
    QPainterPath p = outline(roundedBox(QRectF(2.5, 4, 19, 4.5), 1.2), 1.6);
    p.addPath(outline(roundedBox(QRectF(4, 8.5, 16, 11.5), 1.5), 1.6));
    p.addPath(handleSlot());
    // Lid and box share the edge at y 8.5, so their strokes overlap there. Under the odd-even rule
    // the overlap would cancel out and show as a hole.
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath bubbleRightFill() { return bubbleOutline(); }

QPainterPath bubbleRight() { return outline(bubbleOutline(), 1.7); }

QPainterPath textBubble()
{
    QPainterPath p = bubbleRight();
    QPainterPath lines;
    lines.moveTo(7, 8.5);
    lines.lineTo(17, 8.5);
    lines.moveTo(7, 12.5);
    lines.lineTo(14, 12.5);
    p.addPath(stroked(lines, 1.6));
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath bell()
{
    QPainterPath p;
    p.moveTo(4, 17.5);
    p.cubicTo(6, 15.5, 6, 13, 6, 10.5);
    p.cubicTo(6, 6.5, 8.5, 3.5, 12, 3.5);
    p.cubicTo(15.5, 3.5, 18, 6.5, 18, 10.5);
    p.cubicTo(18, 13, 18, 15.5, 20, 17.5);
    p.closeSubpath();
    // The clapper's top at y 17.1 lies 0.4 above the bell's lower edge, so the union fuses the
    // two.
    QPainterPath clapper = circle(12, 19.5, 2.4);
    return p.united(clapper);
}

QPainterPath bellSlash()
{
    QPainterPath line;
    line.moveTo(3, 3);
    line.lineTo(21, 21);
    // The order matters: a 3.6-wide band is cut first, then the 1.6-wide line is laid in it,
    // leaving 1 unit clear on each side. Cutting last would remove the line as well.
    return bell().subtracted(stroked(line, 3.6)).united(stroked(line, 1.6));
}

QPainterPath arrowClockwiseCircle()
{
    QPainterPath arc;
    const QRectF round(7, 7, 10, 10);
    arc.arcMoveTo(round, 100);
    // The negative sweep runs clockwise from 100 to -200 degrees, which is 160, so 60 degrees stay
    // open at the upper left.
    arc.arcTo(round, 100, -300);
    QPainterPath p = ring().united(stroked(arc, 1.8));
    QPainterPath head;
    head.moveTo(10.2, 4.6);
    head.lineTo(14.2, 7.1);
    head.lineTo(10.2, 9.6);
    head.closeSubpath();
    return p.united(head);
}

QPainterPath checkmarkCircle()
{
    QPainterPath tick;
    tick.moveTo(7.5, 12.4);
    tick.lineTo(10.6, 15.5);
    tick.lineTo(16.5, 8.8);
    return ring().united(stroked(tick, 2.0));
}

QPainterPath minusCircleFill()
{
    QPainterPath bar;
    bar.addRoundedRect(QRectF(6.5, 10.8, 11, 2.4), 1.2, 1.2);
    return circle(12, 12, 11).subtracted(bar);
}

QPainterPath playCircle()
{
    QPainterPath triangle;
    // The corners' x values, 9.5, 17 and 9.5, average 12. That puts the triangle's centre of area
    // on the ring's centre, though its box lies right of the middle.
    triangle.moveTo(9.5, 7.5);
    triangle.lineTo(17, 12);
    triangle.lineTo(9.5, 16.5);
    triangle.closeSubpath();
    return ring().united(triangle);
}

QPainterPath squareDashed()
{
    QPainterPath p;
    const qreal dash = 3.2;
    // Dashes along each side of a 20-unit square, leaving the corners rounded off.
    for (qreal t : {4.5, 10.4, 16.3}) {
        // Dashes run 4.5 to 7.7, 10.4 to 13.6 and 16.3 to 19.5, so the gaps are 2.7 and the row is
        // symmetric about 12. A new dash length needs new starting points.
        p.addRoundedRect(QRectF(t, 2, dash, 2), 1, 1);
        p.addRoundedRect(QRectF(t, 20, dash, 2), 1, 1);
        p.addRoundedRect(QRectF(2, t, 2, dash), 1, 1);
        p.addRoundedRect(QRectF(20, t, 2, dash), 1, 1);
    }
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath viewfinder()
{
    QPainterPath p;
    // Four corner brackets, 2.5 units thick and 7 long, round a small square.
    const qreal arm = 7, bar = 2.5;
    // With these values the horizontal bars start at x 2 or 15 and y 3 or 18.5, and the vertical
    // ones below at x 2 or 19.5 and y 3 or 14. Each pair overlaps in a 2.5-unit corner square,
    // which the winding rule keeps filled.
    for (qreal x : {2.0, 22.0 - arm})
        for (qreal y : {3.0, 21.0 - bar}) p.addRect(QRectF(x, y, arm, bar));
    for (qreal x : {2.0, 22.0 - bar})
        for (qreal y : {3.0, 21.0 - arm}) p.addRect(QRectF(x, y, bar, arm));
    p.addRoundedRect(QRectF(9, 9, 6, 6), 1.5, 1.5);
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath flame()
{
    QPainterPath p;
    p.moveTo(12, 2);
    p.cubicTo(13, 6, 19.5, 9, 19.5, 15);
    p.cubicTo(19.5, 19.5, 16, 22.5, 12, 22.5);
    p.cubicTo(8, 22.5, 4.5, 19.5, 4.5, 15);
    p.cubicTo(4.5, 11.5, 7, 9.5, 8, 7);
    p.cubicTo(9, 9, 9.5, 10, 10.5, 10.5);
    p.cubicTo(11, 7.5, 11, 4.5, 12, 2);
    p.closeSubpath();
    QPainterPath core;
    core.moveTo(12, 13);
    core.cubicTo(13.5, 15, 15.5, 16.5, 15.5, 18.5);
    core.cubicTo(15.5, 20, 14, 21, 12, 21);
    core.cubicTo(10, 21, 8.5, 20, 8.5, 18.5);
    core.cubicTo(8.5, 16.5, 10.5, 15, 12, 13);
    core.closeSubpath();
    // The core ends at y 21 and the flame at 22.5, so a rim of 1.5 units remains under the hole.
    return p.subtracted(core);
}

QPainterPath personCropSquare()
{
    const QPainterPath inner = roundedBox(QRectF(3.6, 3.6, 16.8, 16.8), 3.2);
    QPainterPath p = roundedBox(QRectF(2, 2, 20, 20), 4.5).subtracted(inner);
    p = p.united(circle(12, 9.5, 3.4));
    QPainterPath body;
    body.moveTo(5.5, 21);
    body.cubicTo(6.5, 16, 9, 14.5, 12, 14.5);
    body.cubicTo(15, 14.5, 17.5, 16, 18.5, 21);
    body.closeSubpath();
    // The body reaches y 21 but the inner square ends at 20.4; clipping keeps the shoulders within
    // the frame, as in personCircle().
    return p.united(body.intersected(inner));
}

QPainterPath personQuestion()
{
    // Moving the person 3 units left puts the shoulders at x 0 to 18 and frees the right side. The
    // mark's stroke then reaches x 23.85, just inside the square.
    QPainterPath p = QTransform::fromTranslate(-3, 0).map(person());
    QPainterPath hook;
    hook.moveTo(18.5, 7);
    hook.cubicTo(18.5, 4.5, 23, 4.5, 23, 7);
    hook.cubicTo(23, 9, 20.75, 9, 20.75, 11.5);
    p.addPath(stroked(hook, 1.7));
    p.addPath(circle(20.75, 14.2, 1.1));
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath heartTextSquare()
{
    QPainterPath heart;
    heart.moveTo(12, 17.5);
    heart.cubicTo(6, 13.5, 6, 8, 9, 7.5);
    heart.cubicTo(10.5, 7.2, 11.5, 8, 12, 9);
    heart.cubicTo(12.5, 8, 13.5, 7.2, 15, 7.5);
    heart.cubicTo(18, 8, 18, 13.5, 12, 17.5);
    heart.closeSubpath();
    return roundedBox(QRectF(2, 2, 20, 20), 4.5).subtracted(heart);
}

QPainterPath shippingBox()
{
    QPainterPath box;
    box.moveTo(12, 2.5);
    box.lineTo(21, 7);
    box.lineTo(21, 17);
    box.lineTo(12, 21.5);
    box.lineTo(3, 17);
    box.lineTo(3, 7);
    box.closeSubpath();
    QPainterPath edges;
    edges.moveTo(3, 7);
    edges.lineTo(12, 11.5);
    edges.lineTo(21, 7);
    edges.moveTo(12, 11.5);
    edges.lineTo(12, 21.5);
    // The band runs parallel to the lid's front left edge, falling 4.5 over 9 units like the line
    // from (3, 7) to (12, 11.5).
    edges.moveTo(7.5, 4.8);
    edges.lineTo(16.5, 9.3);
    return box.subtracted(stroked(edges, 1.4));
}

QPainterPath chevronUpDown()
{
    QPainterPath up;
    up.moveTo(6.5, 9.5);
    up.lineTo(12, 4);
    up.lineTo(17.5, 9.5);
    QPainterPath down;
    // The lower chevron mirrors the upper one about y 12: 9.5 becomes 14.5 and 4 becomes 20.
    down.moveTo(6.5, 14.5);
    down.lineTo(12, 20);
    down.lineTo(17.5, 14.5);
    return stroked(up, 3.2).united(stroked(down, 3.2));
}

QPainterPath minus()
{
    QPainterPath bar;
    bar.addRoundedRect(QRectF(3, 9.8, 18, 4.4), 2.2, 2.2);
    return bar;
}

QPainterPath at()
{
    QPainterPath sign;
    sign.addEllipse(QPointF(11.5, 12), 4, 4);
    // The stem of the inner ring runs on round the outside, open at the lower right.
    QPainterPath tail;
    tail.moveTo(15.5, 8);
    tail.lineTo(15.5, 13.5);
    tail.cubicTo(15.5, 16.8, 20.5, 16.8, 21.36, 13.65);
    // The arc has its centre at (12, 12) and radius 9.5, so at -10 degrees it starts at about
    // (21.36, 13.65), where the curve before it ends. If the two differ, arcTo adds a joining
    // line. Sweeping 290 degrees counter-clockwise ends at 280, which leaves 70 degrees open.
    tail.arcTo(QRectF(2.5, 2.5, 19, 19), -10, 290);
    sign.addPath(tail);
    return stroked(sign, 2);
}

QPainterPath window()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
    QPainterPath bar;
    // The bar ends on the frame's centre line, and its round caps of radius 1 reach x 1.5 and
    // 22.5, flush with the frame's outer edge.
    bar.moveTo(2.5, 8.5);
    bar.lineTo(21.5, 8.5);
    return stroked(frame, 2).united(stroked(bar, 2));
}

QPainterPath desktop()
{
    QPainterPath screen;
    screen.addRoundedRect(QRectF(2.5, 3.5, 19, 13), 2, 2);
    QPainterPath stand;
    // The post starts on the screen's lower edge at y 16.5, so the union joins stand and screen.
    stand.moveTo(12, 16.5);
    stand.lineTo(12, 20.5);
    stand.moveTo(7.5, 20.5);
    stand.lineTo(16.5, 20.5);
    return stroked(screen, 2).united(stroked(stand, 2));
}

}  // namespace SymbolShapes
