/*
 * Builds four vector outlines from lines, curves and boolean path operations. Each make function
 * draws its shape in fixed design coordinates, and the accessor below keeps the result in a static
 * made on first use, so later calls just copy a finished path.
 */
#include "app/Shapes.h"

#include <QPainterPathStroker>
#include <QtMath>

namespace Shapes {
namespace {

// A four-pointed sparkle of centre (cx, cy) and radius r, with curved sides.
QPainterPath sparkle(qreal cx, qreal cy, qreal r)
{
    // Control points this close to the centre pull the sides inwards: for r = 130, d is 23.4.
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

QPainterPath makeSparkles()
{
    QPainterPath p;
    p.addPath(sparkle(225, 290, 130));
    p.addPath(sparkle(370, 160, 62));
    p.addPath(sparkle(370, 380, 40));
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath makeLeaf()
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
    // A bare line has no area to cut away, so it is first widened into a 14-unit band.
    QPainterPathStroker stroker;
    stroker.setWidth(14);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    QPainterPath vein = stroker.createStroke(line);
    vein.setFillRule(Qt::WindingFill);
    return outline.subtracted(vein);
}

QPainterPath makeStar()
{
    const QPointF centre(256, 270);
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const qreal a = i * M_PI / 5 - M_PI / 2;
        // Ten corners, 36 degrees apart, alternate between outer and inner radius; i = 0 points
        // straight up, at (256, 95).
        const qreal r = i % 2 ? 73.5 : 175;
        const QPointF pt(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        if (i == 0) p.moveTo(pt); else p.lineTo(pt);
    }
    p.closeSubpath();
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath makeMoonStars()
{
    QPainterPath body, bite;
    body.addEllipse(QRectF(110, 110, 280, 280));
    bite.addEllipse(QRectF(190, 70, 260, 260));
    body.setFillRule(Qt::WindingFill);
    bite.setFillRule(Qt::WindingFill);
    // The sparkle lies within the bite's circle, so uniting it before the subtraction would erase
    // it.
    return body.subtracted(bite).united(sparkle(390, 150, 48));
}

}  // namespace

// Built once: the boolean operations are not free and the outlines never change.
QPainterPath sparkles() { static const QPainterPath p = makeSparkles(); return p; }
QPainterPath leaf() { static const QPainterPath p = makeLeaf(); return p; }
QPainterPath star() { static const QPainterPath p = makeStar(); return p; }
QPainterPath moonStars() { static const QPainterPath p = makeMoonStars(); return p; }

}  // namespace Shapes
