/*
 * Draws an image through a rounded clip onto a transparent pixmap.
 */
#include "ui/RoundedPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace RoundedPicture {

QPixmap of(const QImage& image, qreal radius, qreal ratio)
{
    QPixmap out(image.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // In pixels: 8 points at ratio 2 make 16.
    clip.addRoundedRect(QRectF(out.rect()), radius * ratio, radius * ratio);
    p.setClipPath(clip);
    p.drawImage(0, 0, image);
    p.end();
    // Set after drawing, as it would otherwise scale the painter.
    out.setDevicePixelRatio(ratio);
    return out;
}

}  // namespace RoundedPicture
