/*
 * Paints the lead's badge, a fixed-size overlay that lets mouse events through to the circle
 * beneath it.
 */
#include "missions/view/LeadStar.h"

#include "app/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

LeadStar::LeadStar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("leadStar"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LeadStar::placeOn(const QRect& circle)
{
    // QRect::right() is the last pixel inside, hence the + 1. For a circle 40 wide at 0, right()
    // is 39 and x becomes 27, so the badge covers 27 to 42, 3 beyond the edge.
    move(circle.right() - size + 1 + 3, circle.bottom() - size + 1 + 3);
    raise();
}

void LeadStar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, size - 1, size - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::lead(Palette::tone(palette())));
    p.drawEllipse(r);
    // A five-pointed star inside the circle.
    QPainterPath star;
    const QPointF c = r.center();
    const qreal outer = size * 0.34, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up, alternate between tips at radius 5.44
        // and notches at about 2.45.
        const qreal radius = i % 2 ? inner : outer;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + radius * qCos(a), c.y() + radius * qSin(a) + 0.5);
        if (i == 0) star.moveTo(pt);
        else star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(star);
}
