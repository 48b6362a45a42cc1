/*
 * Paints a filled circle, with a half-transparent ring around it while m_chosen is set. A click
 * gives the usual button signals but leaves m_chosen alone; that changes through setChosen.
 */
#include "ui/ColorSwatch.h"

#include <QPainter>

ColorSwatch::ColorSwatch(const QString& name, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_color(color)
{
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    // "blue" is shown and read out as "Blue", while name() keeps the spelling it was given.
    setToolTip(name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1));
    setAccessibleName(toolTip());
}

void ColorSwatch::setChosen(bool chosen)
{
    if (chosen == m_chosen) return;
    m_chosen = chosen;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // 3 + 22 + 3 makes the 28 of the fixed size.
    p.drawEllipse(QRectF(3, 3, 22, 22));
    if (m_chosen) {
        // Stroked inside its 28-point border: the pen's middle runs 1 point in.
        QColor ring = palette().color(QPalette::WindowText);
        ring.setAlphaF(0.55);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ring, 2));
        p.drawEllipse(QRectF(1, 1, 26, 26));
    }
}
