#include "ui/DotSprite.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage blank(qreal ratio)
{
    QImage image(QSize(40, 20) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(240, 240, 240));
    return image;
}

// The largest difference of any channel at any pixel.
int farthest(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

}  // namespace

// A dot from its picture covers the pixels a circle filled in place covers, in
// the same colour and opacity, wherever it falls between pixels and at any scale.
TEST(DotSprite, ADotLooksAsTheCircleFilledInPlace)
{
    struct Case {
        QRectF dot;
        QColor color;
        qreal ratio;
    };
    const QList<Case> cases{
        {{4, 4, 6, 6}, QColor(217, 120, 87), 1},
        {{10.2, 3.5, 6, 6}, QColor(217, 120, 87, 90), 1},
        {{3.75, 6.25, 7.5, 7.5}, QColor(0, 122, 255, 200), 1},
        {{21.6, 5.3, 5, 5}, QColor(60, 60, 67, 150), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3 x%4").arg(c.dot.x()).arg(c.dot.y()).arg(c.dot.width()).arg(c.ratio).toStdString());
        QImage filled = blank(c.ratio);
        {
            QPainter p(&filled);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(c.color);
            p.drawEllipse(c.dot);
        }
        QImage once = blank(c.ratio);
        {
            QPainter p(&once);
            DotSprite::draw(p, c.dot, c.color);
        }
        QImage again = blank(c.ratio);  // from the kept picture
        {
            QPainter p(&again);
            DotSprite::draw(p, c.dot, c.color);
        }
        EXPECT_EQ(once, again);
        EXPECT_LE(farthest(filled, once), 16);  // its edge, placed to a quarter pixel
        // A dot a pixel off is far from it: the bound above says where the dot is.
        QImage off = blank(c.ratio);
        {
            QPainter p(&off);
            DotSprite::draw(p, c.dot.translated(1, 0), c.color);
        }
        EXPECT_GT(farthest(filled, off), 40);
    }
}
