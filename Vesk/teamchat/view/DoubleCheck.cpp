/*
 * Paints a small status mark whose width depends on its state, so setDone() renews the fixed size
 * before it asks for a repaint. A colour from setColor() wins over the palette; until one is set,
 * the invalid m_color selects the window text colour.
 */
#include "teamchat/view/DoubleCheck.h"

#include <QPainter>

DoubleCheck::DoubleCheck(bool done, QWidget* parent) : QWidget(parent), m_done(done)
{
    setFixedSize(sizeHint());
}

void DoubleCheck::setDone(bool done)
{
    if (done == m_done) return;
    m_done = done;
    setFixedSize(sizeHint());
    update();
}

void DoubleCheck::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize DoubleCheck::sizeHint() const
{
    return m_done ? QSize(16, 12) : QSize(11, 12);
}

void DoubleCheck::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    const qreal side = 9;
    const qreal top = (height() - side) / 2;
    // The second mark starts 5 to the right of the first and ends at 14, inside the width of 16.
    if (m_done) {
        m_check.paint(&p, QRectF(0, top, side, side), colour);
        m_check.paint(&p, QRectF(5, top, side, side), colour);
    } else {
        m_clock.paint(&p, QRectF(1, top, side, side), colour);
    }
}
