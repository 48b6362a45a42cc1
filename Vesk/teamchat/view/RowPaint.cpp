/*
 * Shared painting helpers for chat rows and tiles: fonts, capsules, dots and fading. capsule and
 * dots save and restore the painter, so callers keep their own pen, brush and font.
 */
#include "teamchat/view/RowPaint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace RowPaint {

QFont font(qreal pixels, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(qRound(pixels));
    f.setWeight(weight);
    return f;
}

QRectF capsuleRect(const QString& text, const QFont& font, qreal pad, qreal minWidth, qreal height)
{
    // Short text gets minWidth, longer text grows the capsule. The result sits at the origin for
    // the caller to move into place.
    const qreal w = std::max(minWidth, QFontMetricsF(font).horizontalAdvance(text) + 2 * pad);
    return QRectF(0, 0, w, height);
}

void capsule(QPainter* p, const QRectF& rect, const QString& text, const QFont& font, const QColor& fg,
             const QColor& bg, qreal ring, const QColor& ringColor)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const qreal r = rect.height() / 2;
    if (ring > 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(ringColor);
        // The ring is a larger shape drawn beneath the fill, its radius grown by the same amount
        // so the border keeps an even width.
        p->drawRoundedRect(rect.adjusted(-ring, -ring, ring, ring), r + ring, r + ring);
    }
    p->setPen(Qt::NoPen);
    p->setBrush(bg);
    p->drawRoundedRect(rect, r, r);
    p->setPen(fg);
    p->setFont(font);
    p->drawText(rect, Qt::AlignCenter, text);
    p->restore();
}

// Three dots and two gaps of 0.7 of a dot: size 4 gives 12 + 5.6 = 17.6. The step of 1.7 in dots()
// must agree.
qreal dotsWidth(qreal size) { return 3 * size + 2 * size * 0.7; }

void dots(QPainter* p, qreal x, qreal y, qreal size, const QColor& color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = color;
        // The dots fade left to right, as shares of the colour's own alpha.
        c.setAlphaF(float(color.alphaF() * (i == 1 ? 0.7 : i == 2 ? 0.45 : 1.0)));
        p->setBrush(c);
        p->drawEllipse(QRectF(x + i * size * 1.7, y - size / 2, size, size));
    }
    p->restore();
}

QColor faded(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

}  // namespace RowPaint
