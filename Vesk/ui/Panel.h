#pragma once
#include <QColor>
#include <QPen>
#include <QRectF>

class QPainter;

// The rounded background of a card or panel, the one drawing behind cards, form
// sections, pop-over sections and the Markdown view's code and tables: `box`
// filled with `fill`, outlined with `edge` when it is a pen (a hairline usually
// runs on a box inset by half its width, so it stays inside the widget).
namespace Panel {

void paint(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QPen& edge = Qt::NoPen);

}  // namespace Panel
