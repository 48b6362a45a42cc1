#pragma once
#include <QRectF>

class QPainter;

// The red pin at the end of a pinned row; an unpinned row keeps its 12-point
// space so rows line up either way.
namespace PinMark {

constexpr qreal width = 12;
// Draws the pin centred in `box` when `on`.
void paint(QPainter* painter, const QRectF& box, bool on);

}  // namespace PinMark
