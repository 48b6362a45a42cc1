/*
 * Builds the mark as one closed outline with the door subtracted, from coordinates on an 18-unit
 * grid scaled to the rectangle.
 */
#include "app/FactoryShape.h"

#include <QPolygonF>
#include <algorithm>

QPainterPath FactoryShape::path(const QRectF& rect)
{
    // The shorter side sets the unit: a 36 by 18 rectangle gives u = 1 and an origin 9 in from the
    // left.
    const qreal u = std::min(rect.width(), rect.height()) / 18.0;
    const QPointF origin(rect.center().x() - 9 * u, rect.center().y() - 9 * u);
    const auto at = [&](qreal a, qreal b) { return origin + QPointF(a * u, b * u); };

    QPolygonF outline;
    for (const auto& [a, b] : {std::pair{1.5, 16.5}, {1.5, 6.0}, {5.1, 9.2}, {5.1, 6.0}, {8.7, 9.2}, {8.7, 6.0},
                               {12.3, 9.2}, {12.3, 2.0}, {15.3, 2.0}, {15.3, 16.5}})
        outline << at(a, b);
    outline << outline.first();
    QPainterPath factory;
    factory.addPolygon(outline);
    factory.setFillRule(Qt::WindingFill);

    // Qt has no continuous corners; a plain rounded rectangle of the same radius
    // is indistinguishable at menu-bar sizes.
    QPainterPath door;
    // The door reaches down to 18, past the base at 16.5, so its lower rounded corners fall
    // outside the factory.
    door.addRoundedRect(QRectF(at(7.2, 12), QSizeF(2.8 * u, 6 * u)), 1.2 * u, 1.2 * u);

    QPainterPath mark = factory.subtracted(door);
    mark.setFillRule(Qt::WindingFill);
    return mark;
}
