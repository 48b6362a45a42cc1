#include "ui/FactoryMark.h"

#include "app/FactoryShape.h"

#include <QPainter>

namespace FactoryMark {

QImage image(qreal scale)
{
    const int side = qRound(18 * scale);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    if (!painter.isActive()) return picture;  // nothing drawn, as the design asks of a missing context
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(FactoryShape::path(QRectF(0, 0, 18, 18)), Qt::black);
    return picture;
}

const QIcon& menuBar()
{
    static const QIcon icon = [] {
        QIcon made;
        made.addPixmap(QPixmap::fromImage(image(1)));
        made.addPixmap(QPixmap::fromImage(image(2)));
        made.setIsMask(true);
        return made;
    }();
    return icon;
}

}  // namespace FactoryMark
