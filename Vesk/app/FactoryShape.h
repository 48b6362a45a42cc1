#pragma once
#include <QPainterPath>
#include <QRectF>

// The program's mark: a factory with a three-toothed saw roof, a chimney on the
// right and a door cut into its bottom edge, drawn in an 18-unit square centred
// in the rectangle. Filled with the winding rule.
struct FactoryShape {
    static QPainterPath path(const QRectF& rect);
};
