/*
 * Draws the shape from FactoryShape into images and wraps them as icons. image() gives the black
 * mark that menuBar() offers as a mask; trayImage() gives a light mark with a dark rim, to which
 * trayOnCallImage() adds a dot. TrayEngine chooses between the two tray pictures by m_onCall and
 * draws them at the size asked for. The icons are made at first use and shared from then on.
 */
#include "ui/FactoryMark.h"

#include "app/FactoryShape.h"

#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace FactoryMark {

QImage image(qreal scale)
{
    // A scale of 2 gives 36 by 36 pixels, and the device pixel ratio set below lets the drawing
    // still count in 18 by 18.
    const int side = qRound(18 * scale);
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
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
        // As a mask, the icon gives its shape alone, and the platform may tint it.
        made.setIsMask(true);
        return made;
    }();
    return icon;
}

QImage trayImage(int side, qreal scale)
{
    const int pixels = qRound(side * scale);
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    if (!painter.isActive()) return picture;
    painter.setRenderHint(QPainter::Antialiasing);
    // A little inside the square, so the rim is not cut at the edges.
    const qreal rim = side / 18.0;
    const QPainterPath mark = FactoryShape::path(QRectF(rim, rim, side - 2 * rim, side - 2 * rim));
    // Stroked before the fill, which then covers the inner half of the stroke and leaves the rim
    // outside the mark.
    painter.strokePath(mark, QPen(QColor(0x1a, 0x1a, 0x1a, 230), 2 * rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(mark, QColor(0xf4, 0xf4, 0xf4));
    return picture;
}

QString trayIconName()
{
    // An empty name when the theme lacks the icon, so that a host is not sent looking for it and
    // uses the pictures.
    return QIcon::hasThemeIcon(QLatin1String(symbolicName)) ? QString::fromLatin1(symbolicName) : QString();
}

namespace {

// Draws the tray's mark at any size, and names the theme's symbolic icon, which a
// StatusNotifierItem host takes before the pictures.
class TrayEngine final : public QIconEngine {
public:
    explicit TrayEngine(bool onCall = false) : m_onCall(onCall) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // The mark stays square and centred: in 30 by 20 it is 20 wide and starts 5 in.
        const int side = std::min(rect.width(), rect.height());
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        const QImage picture = m_onCall ? trayOnCallImage(side, scale) : trayImage(side, scale);
        painter->drawImage(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
                           picture);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // At least 1, since an image without pixels cannot be painted on.
        const int side = std::max(1, std::min(size.width(), size.height()));
        QImage picture = m_onCall ? trayOnCallImage(side, 1) : trayImage(side, 1);
        // The pixmap must have the size asked for, so the square is framed with transparent
        // margins: for 32 by 24, 4 on the left and right.
        if (size.width() != size.height()) {
            QImage framed(size, QImage::Format_ARGB32_Premultiplied);
            framed.fill(Qt::transparent);
            QPainter p(&framed);
            p.drawImage((size.width() - side) / 2, (size.height() - side) / 2, picture);
            p.end();
            picture = framed;
        }
        return QPixmap::fromImage(picture);
    }
    // Carries m_onCall over, or a copied icon would lose the dot.
    QIconEngine* clone() const override { return new TrayEngine(m_onCall); }
    // On a call the host must show the dot, which the symbolic icon has not.
    QString iconName() override { return m_onCall ? QString() : trayIconName(); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

private:
    bool m_onCall;
};

}  // namespace

const QIcon& tray()
{
    // QIcon takes ownership of the engine.
    static const QIcon icon(new TrayEngine);
    return icon;
}

QImage trayOnCallImage(int side, qreal scale)
{
    QImage picture = trayImage(side, scale);
    // The picture carries its pixel ratio, so the dot is placed in units of `side` at any scale.
    QPainter painter(&picture);
    if (!painter.isActive()) return picture;
    painter.setRenderHint(QPainter::Antialiasing);
    // A red dot in the lower right corner, ringed so it reads on any panel.
    const qreal dot = side * 0.5;
    const QRectF where(side - dot, side - dot, dot, dot);
    painter.setPen(QPen(QColor(0xf4, 0xf4, 0xf4), side / 18.0));
    painter.setBrush(QColor(0xe5, 0x39, 0x35));
    // Drawn in by half the pen's width, so the ring stays inside the picture. For a side of 36 the
    // dot's square is 18, the pen 2 and the inset 1, and the ring's outer edge meets 36.
    painter.drawEllipse(where.adjusted(side / 36.0, side / 36.0, -side / 36.0, -side / 36.0));
    return picture;
}

const QIcon& trayOnCall()
{
    static const QIcon icon(new TrayEngine(true));
    return icon;
}

}  // namespace FactoryMark
