/*
 * Sizes and paints a one-line text button with an optional symbol before the text. The size hint
 * and the paint event each work out the symbol's width from the font height, so the two
 * calculations must stay in step.
 */
#include "ui/LinkButton.h"

#include "app/Palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int symbolGap = 4;
}

LinkButton::LinkButton(const QString& text, Ink ink, QWidget* parent) : QAbstractButton(parent), m_ink(ink)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setSymbol(const QString& symbol)
{
    m_symbol = Symbol(symbol);
    // The fixed size policy makes the hint the button's size in a layout, and a symbol changes
    // that hint.
    updateGeometry();
    update();
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int side = metrics.height();
    const int lead = m_symbol.isEmpty() ? 0 : side * 3 / 4 + symbolGap;
    // The extra 2 leaves a pixel on each side; painting starts at x = 1.
    return QSize(lead + metrics.horizontalAdvance(text()) + 2, side + 2);
}

QColor LinkButton::ink() const
{
    return m_ink == Ink::link ? palette().color(QPalette::Link) : Palette::secondary(Palette::tone(palette()));
}

void LinkButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ink();
    const QFontMetrics metrics(font());
    int x = 1;
    if (!m_symbol.isEmpty()) {
        const int side = metrics.height() * 3 / 4;
        m_symbol.paint(&p, QRectF(x, (height() - side) / 2.0, side, side), colour);
        x += side + symbolGap;
    }
    p.setPen(colour);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
