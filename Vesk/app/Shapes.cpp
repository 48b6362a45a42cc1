#include "app/Shapes.h"

#include <QtMath>

namespace Shapes {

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

QPainterPath star(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const qreal a = i * M_PI / 5 - M_PI / 2;
        const qreal r = i % 2 ? inner : outer;
        const QPointF pt(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
        if (i == 0) p.moveTo(pt); else p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

}  // namespace Shapes
