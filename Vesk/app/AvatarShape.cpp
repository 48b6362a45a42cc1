#include "app/AvatarShape.h"

#include "app/Shapes.h"

#include <QTransform>

QPainterPath AvatarShape::path(const QRectF& rect) const
{
    QPainterPath design;
    switch (look) {
    case 3: design = Shapes::moonStars(); break;
    case 2: design = Shapes::star(); break;
    case 1: design = Shapes::leaf(); break;
    default: design = Shapes::sparkles(); break;
    }
    const qreal u = rect.width() / 512;
    QTransform t;
    t.translate(rect.x(), rect.y());
    t.scale(u, u);
    // Mapping keeps each outline's own fill rule, which its holes rely on.
    return t.map(design);
}
