#pragma once
#include <QPainterPath>
#include <QRectF>

// The outline of a persona look, filled in white over the look's colour. It is
// laid out in a 512-unit square scaled to the rectangle's width; any look other
// than 1, 2 or 3 draws the sparkles of look 0.
struct AvatarShape {
    int look = 0;

    QPainterPath path(const QRectF& rect) const;
};
