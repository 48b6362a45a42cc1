/*
 * Builds the avatar's outline as one fillable path: `look` picks a design drawn in a 512-unit
 * square, and path() maps it to the caller's rectangle.
 */
#include "AvatarShape.h"

#include <QPainterPathStroker>
#include <QtMath>

namespace {

// Four tips at distance `r`, joined by curves that bend in towards the centre: with `r` 130 the
// control points sit 23.4 off it on both axes.
QPainterPath sparkle(qreal cx, qreal cy, qreal r)
{
    const qreal d = 0.18 * r;
    QPainterPath p;
    p.moveTo(cx, cy - r);
    p.quadTo(cx + d, cy - d, cx + r, cy);
    p.quadTo(cx + d, cy + d, cx, cy + r);
    p.quadTo(cx - d, cy + d, cx - r, cy);
    p.quadTo(cx - d, cy - d, cx, cy - r);
    p.closeSubpath();
    return p;
}

// The bite, centred up and to the right, leaves a crescent; the sparkle lies wholly inside the
// bitten area, so it stays apart from it.
QPainterPath moon()
{
    QPainterPath body, bite;
    body.addEllipse(QRectF(110, 110, 280, 280));
    bite.addEllipse(QRectF(190, 70, 260, 260));
    body.setFillRule(Qt::WindingFill);
    bite.setFillRule(Qt::WindingFill);
    return body.subtracted(bite).united(sparkle(390, 150, 48));
}

QPainterPath star()
{
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        // A tenth of a turn each, starting straight up: point 0 is (256, 95), and odd points fall
        // on the inner radius.
        const qreal a = i * M_PI / 5 - M_PI / 2;
        const qreal r = i % 2 ? 73.5 : 175;
        const QPointF pt(256 + r * qCos(a), 270 + r * qSin(a));
        if (i == 0) p.moveTo(pt); else p.lineTo(pt);
    }
    p.closeSubpath();
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath leaf()
{
    QPainterPath outline;
    outline.moveTo(140, 380);
    outline.cubicTo(120, 220, 240, 120, 380, 130);
    outline.cubicTo(400, 280, 290, 400, 140, 380);
    outline.closeSubpath();
    outline.setFillRule(Qt::WindingFill);
    QPainterPath line;
    line.moveTo(150, 370);
    line.quadTo(260, 250, 350, 165);
    QPainterPathStroker stroker;
    stroker.setWidth(14);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // Subtracting works on areas, so the line first becomes a 14-wide outline.
    QPainterPath vein = stroker.createStroke(line);
    vein.setFillRule(Qt::WindingFill);
    return outline.subtracted(vein);
}

QPainterPath sparkles()
{
    QPainterPath p;
    p.addPath(sparkle(225, 290, 130));
    p.addPath(sparkle(370, 160, 62));
    p.addPath(sparkle(370, 380, 40));
    p.setFillRule(Qt::WindingFill);
    return p;
}

}  // namespace

QPainterPath AvatarShape::path(const QRectF& rect) const
{
    QPainterPath design;
    switch (look) {
    case 3: design = moon(); break;
    case 2: design = star(); break;
    case 1: design = leaf(); break;
    default: design = sparkles(); break;
    }
    // Only the width sets the scale: at width 64 a unit is 0.125.
    const qreal u = rect.width() / 512;
    QTransform t;
    t.translate(rect.x(), rect.y());
    t.scale(u, u);
    // The boolean operations give paths whose holes rely on their own fill rule,
    // which mapping keeps; the plain outlines are set to non-zero winding above.
    return t.map(design);
}
