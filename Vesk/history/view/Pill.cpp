/*
 * Measures and draws a text capsule, either straight onto a painter or as a widget; both ways go
 * through the same static size() and paint(), so they look alike.
 */
#include "history/view/Pill.h"

#include "app/Palette.h"

#include <QPainter>
#include <QPainterPath>

QFont Pill::font(const QFont& base)
{
    QFont f = base;
    // The base font must be sized in points, as pointSizeF() is -1 for one sized in pixels. A base
    // of 13 gives 10.14.
    f.setPointSizeF(base.pointSizeF() * 0.78);
    return f;
}

QSizeF Pill::size(const QString& text, const QFont& base)
{
    const QFontMetricsF m(font(base));
    return {m.horizontalAdvance(text) + 10, m.height() + 2};
}

qreal Pill::paint(QPainter* painter, const QPointF& at, const QString& text, const QFont& base, const QColor& secondary)
{
    const QSizeF s = size(text, base);
    const QRectF box(at, s);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = secondary;
    fill.setAlphaF(0.14);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(box, s.height() / 2, s.height() / 2);
    painter->setPen(secondary);
    painter->setFont(font(base));
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
    return s.width();
}

Pill::Pill(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// toSize() rounds to the nearest whole number, so 40.4 would become 40 and clip the capsule; the
// extra point makes it 41.
QSize Pill::sizeHint() const { return size(m_text, QWidget::font()).toSize() + QSize(1, 1); }

void Pill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p, QPointF(0, 0), m_text, QWidget::font(), Palette::secondary(Palette::tone(palette())));
}
