/*
 * Works out where the guide's rings and bubble go. Targets arrive counted from the top and are
 * flipped by cocoa() first, so growing and placing happen with y upwards. rings() gives the panels
 * to draw, while avoided() gives the areas that spot() can be told to keep clear.
 */
#include "guide/GuideGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace GuideGeometry {

QRectF cocoa(const QRectF& r, double top)
{
    // With top 900, a rectangle at y 100 and 50 high lands at y 750; a second flip gives 900 -
    // (750 + 50) = 100 again.
    return QRectF(r.x(), top - (r.y() + r.height()), r.width(), r.height());
}

QRectF fromCocoa(const QRectF& r, double top)
{
    return cocoa(r, top);
}

QRectF ringFrame(const QRectF& target, double top)
{
    // A target of 100 by 20 gets a panel of 152 by 70: 8 and 6 from the first growth, 44 each from
    // the second.
    return cocoa(target, top).adjusted(-4, -3, 4, 3).adjusted(-ringInset, -ringInset, ringInset, ringInset);
}

QList<Ring> rings(const QList<GuideStep>& steps, double top)
{
    QList<Ring> out;
    QList<QRectF> seen;
    for (const GuideStep& step : steps) {
        if (step.done || !step.target) continue;
        // Only targets of steps drawn so far count, and they must be equal, not just overlap.
        const bool right = seen.contains(*step.target);
        seen << *step.target;
        out << Ring{ringFrame(*step.target, top), step.id, right};
    }
    return out;
}

QPointF spot(const QSizeF& size, const QRectF& area, const QList<QRectF>& avoid)
{
    const double w = size.width(), h = size.height();
    const double minX = area.x(), minY = area.y(), maxX = area.x() + area.width(), maxY = area.y() + area.height();
    // Here y grows upwards, so the places worked out from maxY are the top ones.
    const QList<QPointF> candidates{
        {maxX - w - 16, maxY - h - 16},
        {maxX - w - 16, minY + 16},
        {minX + 16, minY + 16},
        {minX + 16, maxY - h - 16},
        {maxX - w - 16, minY + area.height() / 2 - h / 2},
    };
    for (const QPointF& origin : candidates) {
        const QRectF placed(origin, size);
        bool free = true;
        for (const QRectF& r : avoid) free = free && !placed.intersects(r);
        if (free) return origin;
    }
    return candidates.first();
}

QList<QRectF> avoided(const QList<GuideStep>& steps, double top)
{
    QList<QRectF> out;
    for (const GuideStep& step : steps)
        if (!step.done && step.target) out << cocoa(*step.target, top).adjusted(-14, -14, 14, 14);
    return out;
}

double top()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    const QRect g = primary->geometry();
    // QRect::bottom() would be one less than this sum.
    return g.y() + g.height();
}

QRectF visibleArea()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {};
    const QRect v = primary->availableGeometry();
    return cocoa(QRectF(v.x(), v.y(), v.width(), v.height()), top());
}

}  // namespace GuideGeometry
