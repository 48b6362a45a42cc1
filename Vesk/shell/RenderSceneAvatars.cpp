/*
 * Lays out a centred row of square tiles, as many as there are looks up to the limit, and paints
 * one look on each. Tile and look share an index.
 */
#include "shell/RenderSceneAvatars.h"

#include "app/AvatarShape.h"
#include "app/Mirel.h"
#include "app/Palette.h"

#include <QPainter>

QList<QRectF> RenderSceneAvatars::tiles(const QSizeF& bounds)
{
    const int shown = int(qMin<qsizetype>(count, Mirel::looks().size()));
    // Four tiles take 4 * 160 + 3 * 16 = 688; in the 720 wide frame the row starts at 16. qMax
    // keeps the gap count from going to -1 when there are no looks.
    const qreal width = shown * side + qMax(0, shown - 1) * spacing;
    const QPointF start((bounds.width() - width) / 2, (bounds.height() - side) / 2);
    QList<QRectF> out;
    for (int i = 0; i < shown; ++i) out << QRectF(start + QPointF(i * (side + spacing), 0), QSizeF(side, side));
    return out;
}

RenderSceneAvatars::RenderSceneAvatars(QWidget* parent) : QWidget(parent)
{
    resize(frame);
}

void RenderSceneAvatars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette::Tone tone = Palette::tone(palette());
    const QList<QRectF> rects = tiles(size());
    for (int look = 0; look < rects.size(); ++look) {
        painter.fillRect(rects.at(look), Mirel::looks().at(look).color(tone));
        painter.fillPath(AvatarShape{look}.path(rects.at(look)), Qt::white);
    }
}
