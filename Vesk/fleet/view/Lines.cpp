/*
 * Draws thin connectors from one point to several others across the widget's height, and repaints
 * when set() brings different points.
 */
#include "fleet/view/Lines.h"

#include "fleet/LineSegments.h"
#include "fleet/view/ChartLook.h"

#include <QPainter>
#include <QPainterPath>

Lines::Lines(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void Lines::set(double from, const QList<double>& to)
{
    if (from == m_from && to == m_to) return;
    m_from = from;
    m_to = to;
    update();
}

void Lines::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The widget's height is the depth of the band, so a resize changes the segments without a
    // call to set().
    for (const QLineF& line : LineSegments::of(m_from, m_to, height())) {
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    p.setPen(QPen(ChartLook::faded(ChartLook::secondary(palette()), 0.6), 1));
    p.drawPath(path);
}
