#include "ui/DotSprite.h"

#include <QHash>
#include <QPainter>
#include <QPaintDevice>
#include <QImage>
#include <cmath>

namespace DotSprite {
namespace {

struct Key {
    QRgb rgb;
    int width;  // hundredths of a pixel
    int height;
    int ratio;  // hundredths
    int dx;     // quarters of a pixel
    int dy;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0)
{
    return qHashMulti(seed, k.rgb, k.width, k.height, k.ratio, k.dx, k.dy);
}

// An image, not a pixmap: the cache outlives the application at exit.
QImage made(const QSizeF& size, const QPointF& offset, const QColor& opaque, qreal ratio)
{
    QImage picture(QSize(int(std::ceil((size.width() + 1) * ratio)), int(std::ceil((size.height() + 1) * ratio))),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(opaque);
    p.drawEllipse(QRectF(offset, size));
    return picture;
}

}  // namespace

void draw(QPainter& painter, const QRectF& dot, const QColor& color)
{
    if (color.alpha() == 0 || dot.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Whole and quarter device pixels, so that a scaled screen places it as finely.
    const QPointF device = dot.topLeft() * ratio;
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    const QPointF quarters(std::round((device.x() - whole.x()) * 4), std::round((device.y() - whole.y()) * 4));
    const QPointF offset = quarters / 4 / ratio;
    QColor opaque = color;
    opaque.setAlpha(255);
    const Key key{opaque.rgb(), int(std::lround(dot.width() * 100)), int(std::lround(dot.height() * 100)),
                  int(std::lround(ratio * 100)),
                  int(quarters.x()), int(quarters.y())};
    // A few colours and sizes in a session; kept small all the same.
    static QHash<Key, QImage> pictures;
    auto it = pictures.constFind(key);
    if (it == pictures.cend()) {
        if (pictures.size() >= 64) pictures.clear();
        it = pictures.insert(key, made(dot.size(), offset, opaque, ratio));
    }
    const qreal before = painter.opacity();
    painter.setOpacity(before * color.alphaF());
    painter.drawImage(whole / ratio, *it);
    painter.setOpacity(before);
}

}  // namespace DotSprite
