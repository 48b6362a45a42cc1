/*
 * Draws the mark at several sizes and the tray image after them, in one row. The layout puts the
 * tray's place last, and painting relies on that order.
 */
#include "shell/RenderSceneMarks.h"

#include "app/FactoryShape.h"
#include "ui/FactoryMark.h"

#include <QPainter>

QList<QRectF> RenderSceneMarks::places(const QSizeF& bounds)
{
    QList<int> sides = markSides();
    sides << traySide;
    // The sides 18, 36, 72 and 18 add up to 144 and the three gaps to 72, so the row is 216 wide.
    // In the 260 wide frame the pictures start at 22, 64, 124 and 220.
    qreal width = spacing * (sides.size() - 1);
    for (int side : sides) width += side;
    qreal x = (bounds.width() - width) / 2;
    const qreal middle = bounds.height() / 2;
    QList<QRectF> out;
    for (int side : sides) {
        out << QRectF(x, middle - side / 2.0, side, side);
        x += side + spacing;
    }
    return out;
}

RenderSceneMarks::RenderSceneMarks(QWidget* parent) : QWidget(parent)
{
    resize(frame);
}

void RenderSceneMarks::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    const QList<QRectF> rects = places(size());
    for (int i = 0; i < markSides().size(); ++i) painter.fillPath(FactoryShape::path(rects.at(i)), primary);

    // A template image: its alpha is the shape, the colour is the drawer's.
    const qreal ratio = painter.device()->devicePixelRatioF();
    QImage tray = FactoryMark::menuBar().pixmap(QSize(traySide, traySide), ratio).toImage();
    tray = tray.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends this painter before the image is drawn. SourceIn keeps the image's
        // alpha and replaces its colour, so only the shape is tinted.
        QPainter tint(&tray);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tray.rect(), primary);
    }
    painter.drawImage(rects.last(), tray);
}
