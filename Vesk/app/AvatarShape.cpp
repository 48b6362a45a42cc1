#include "app/AvatarShape.h"

#include "app/Shapes.h"

#include <QPainterPathStroker>
#include <QtMath>

namespace {

QPainterPath moon()
{
    QPainterPath body, bite;
    body.addEllipse(QRectF(110, 110, 280, 280));
    bite.addEllipse(QRectF(190, 70, 260, 260));
    body.setFillRule(Qt::WindingFill);
    bite.setFillRule(Qt::WindingFill);
    return body.subtracted(bite).united(Shapes::sparkle(390, 150, 48));
}

QPainterPath star()
{
    QPainterPath p = Shapes::star(QPointF(256, 270), 175, 73.5);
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
    QPainterPath vein = stroker.createStroke(line);
    vein.setFillRule(Qt::WindingFill);
    return outline.subtracted(vein);
}

QPainterPath sparkles()
{
    QPainterPath p;
    p.addPath(Shapes::sparkle(225, 290, 130));
    p.addPath(Shapes::sparkle(370, 160, 62));
    p.addPath(Shapes::sparkle(370, 380, 40));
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
    const qreal u = rect.width() / 512;
    QTransform t;
    t.translate(rect.x(), rect.y());
    t.scale(u, u);
    // The boolean operations give paths whose holes rely on their own fill rule,
    // which mapping keeps; the plain outlines are set to non-zero winding above.
    return t.map(design);
}
