/*
 * Turns x positions into the strokes of a connector: stem first, then crossbar, then one drop per
 * child.
 */
#include "fleet/LineSegments.h"

#include <algorithm>

namespace LineSegments {

QList<QLineF> of(double from, const QList<double>& to, double height)
{
    const double middle = height / 2;
    QList<QLineF> lines{QLineF(from, 0, from, middle)};
    if (to.size() >= 2) {
        const auto [low, high] = std::minmax_element(to.begin(), to.end());
        // The parent's x counts too, so the bar meets the stem: from 10 to children at 50 and 90,
        // it spans 10 to 90.
        lines << QLineF(std::min(from, *low), middle, std::max(from, *high), middle);
    }
    for (const double x : to) lines << QLineF(x, middle, x, height);
    return lines;
}

}  // namespace LineSegments
