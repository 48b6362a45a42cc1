/*
 * Draws one rounded rectangle with the given pen and brush, between save and restore so the
 * painter's own settings come back.
 */
#include "ui/Panel.h"

#include <QPainter>

namespace Panel {

void paint(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QPen& edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(edge);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

}  // namespace Panel
