/*
 * Draws a filled circle in a fixed-size widget, in the red that matches the widget's own palette
 * tone.
 */
#include "ui/UnreadBadge.h"

#include "app/Palette.h"

#include <QPainter>
#include <QtMath>

QString UnreadBadge::tooltipText()
{
    return QStringLiteral("New result");
}

QColor UnreadBadge::color()
{
    return Palette::system(Palette::System::red);
}

UnreadBadge::UnreadBadge(qreal size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setToolTip(tooltipText());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void UnreadBadge::setDotSize(qreal size)
{
    if (size == m_size) return;
    m_size = size;
    setFixedSize(sizeHint());
    // Sizes 7.2 and 7.8 both give a widget 8 pixels wide, so the resize alone would not repaint
    // the dot.
    update();
}

QSize UnreadBadge::sizeHint() const
{
    // Rounded up so that a fractional dot is not cut off.
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void UnreadBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::system(Palette::System::red, Palette::tone(palette())));
    p.drawEllipse(QRectF(0, 0, m_size, m_size));
}
