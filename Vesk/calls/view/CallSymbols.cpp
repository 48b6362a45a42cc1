/*
 * Draws the call symbols that need more than a plain Symbols::paint() and passes other names
 * straight to it. paint() picks a branch by name: it cuts a slash into a filled symbol, turns the
 * handset, or draws a screen from lines. icon() runs the same painting into pixmaps at two
 * densities, so an icon looks like the painted symbol.
 */
#include "calls/view/CallSymbols.h"

#include "ui/Symbols.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <QPainterPath>

namespace CallSymbols {

void paint(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (name.endsWith(QLatin1String(".slash.fill"))) {
        // sizeof counts the closing zero, so the + 1 leaves the 11 characters of the suffix:
        // mic.slash.fill has 14, of which 3 remain, and the base becomes mic.fill.
        const QString base = name.left(name.size() - int(sizeof(".slash.fill")) + 1) + QStringLiteral(".fill");
        // Drawn apart, so the gap beside the slash is cut from the symbol only.
        const qreal side = std::min(box.width(), box.height());
        // Three pixels a unit keep the image sharp on dense screens.
        const qreal ratio = 3;
        QImage image(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends this painter before the image is drawn below.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            const QRectF sq(0, 0, side, side);
            Symbols::paint(&p, sq, base, colour);
            const QLineF slash(QPointF(side * 0.12, side * 0.12), QPointF(side * 0.88, side * 0.88));
            // Clear erases whatever the pen's colour. For a side of 100 the cut is 20 wide and
            // moved 6 right and 6 up, so once the slash of 10 is drawn the gap shows on its upper
            // right alone.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setPen(QPen(Qt::black, side * 0.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(slash.translated(side * 0.06, -side * 0.06));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(colour, side * 0.1, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(slash);
        }
        painter->drawImage(QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), image);
    } else if (name == QLatin1String("phone.down.fill")) {
        // Moves the origin to the centre and back, so the handset turns in place.
        painter->translate(box.center());
        painter->rotate(135);
        painter->translate(-box.center());
        Symbols::paint(painter, box, QStringLiteral("phone.fill"), colour);
    } else if (name == QLatin1String("video")) {
        Symbols::paint(painter, box, QStringLiteral("video.fill"), colour);
    } else if (name == QLatin1String("desktopcomputer") || name == QLatin1String("macwindow")) {
        const qreal side = std::min(box.width(), box.height());
        const QRectF screen(box.center().x() - side * 0.45, box.center().y() - side * 0.38, side * 0.9, side * 0.6);
        painter->setPen(QPen(colour, side * 0.09));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(screen, side * 0.08, side * 0.08);
        if (name == QLatin1String("desktopcomputer")) {
            painter->drawLine(QPointF(box.center().x(), screen.bottom()), QPointF(box.center().x(), screen.bottom() + side * 0.16));
            painter->drawLine(QPointF(box.center().x() - side * 0.2, screen.bottom() + side * 0.2),
                              QPointF(box.center().x() + side * 0.2, screen.bottom() + side * 0.2));
        } else {
            painter->drawLine(QPointF(screen.left(), screen.top() + side * 0.16), QPointF(screen.right(), screen.top() + side * 0.16));
        }
    } else {
        Symbols::paint(painter, box, name, colour);
    }
    painter->restore();
}

QIcon icon(const QString& name, const QColor& colour, int size)
{
    QIcon icon;
    // A size of 16 gives pixmaps of 16 and 32 pixels; the device pixel ratio lets both be painted
    // in units of 16.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRectF(0, 0, size, size), name, colour);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace CallSymbols
