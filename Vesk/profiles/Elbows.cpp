/*
 * Turns fractions of a width into the strokes of a connector, with the entry stroke first.
 */
#include "profiles/Elbows.h"

#include <algorithm>

QList<QLineF> Elbows::lines(QSizeF size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    const bool branches = to.size() >= 2;
    QList<QLineF> out{QLineF(w * from, 0, w * from, branches ? h / 2 : h)};
    if (!branches) return out;
    // With exits 0.25 and 0.75 in a width of 200, the bar runs from 50 to 150.
    const auto [low, high] = std::minmax_element(to.begin(), to.end());
    out << QLineF(w * *low, h / 2, w * *high, h / 2);
    for (const qreal x : to) out << QLineF(w * x, h / 2, w * x, h);
    return out;
}
