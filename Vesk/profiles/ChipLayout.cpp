/*
 * Flows items from left to right into rows, once to measure and once to place. The wrap test and
 * the row advance are written out in both passes and must change together.
 */
#include "profiles/ChipLayout.h"

#include <QtGlobal>

namespace ChipLayout {

QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> width, qreal spacing)
{
    const qreal maxWidth = width.value_or(defaultWidth);
    qreal x = 0, y = 0, row = 0;
    for (const QSizeF& size : sizes) {
        // With width 100 and spacing 8, items 60 and 40 wide wrap, since 68 + 40 passes 100. An
        // item wider than the row stays where it is when it comes first.
        if (x > 0 && x + size.width() > maxWidth) {
            y += row + spacing;
            row = 0;
            x = 0;
        }
        row = qMax(row, size.height());
        x += size.width() + spacing;
    }
    return {maxWidth, y + row};
}

QList<QRectF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing)
{
    QList<QRectF> frames;
    qreal x = bounds.left(), y = bounds.top(), row = 0;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            x = bounds.left();
            y += row + spacing;
            row = 0;
        }
        const qreal w = i == sizes.size() - 1 ? qMax(size.width(), bounds.right() - x) : size.width();
        frames << QRectF(x, y, w, size.height());
        row = qMax(row, size.height());
        x += w + spacing;
    }
    return frames;
}

}  // namespace ChipLayout
