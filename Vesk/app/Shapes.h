#pragma once
#include <QPainterPath>
#include <QPointF>

// Outline pieces shared by the drawn symbols and the persona's avatar.
namespace Shapes {

// A four-pointed sparkle of centre (cx, cy) and radius r, with curved sides.
QPainterPath sparkle(qreal cx, qreal cy, qreal r);
// A five-pointed star, point up, with outer and inner radii.
QPainterPath star(QPointF centre, qreal outer, qreal inner);

}  // namespace Shapes
