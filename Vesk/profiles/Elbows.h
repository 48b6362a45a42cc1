#pragma once
#include <QLineF>
#include <QList>
#include <QSizeF>

// A connector between rows of the org chart: one line enters at the top at
// `from` (a fraction of the width) and leaves at the bottom at each of `to`.
// Two or more exits branch along a bar at half the height; a single exit draws
// only the straight line down at `from`.
struct Elbows {
    qreal from = 0.5;
    QList<qreal> to;

    // The strokes in a canvas of `size`, its top-left at the origin.
    QList<QLineF> lines(QSizeF size) const;
    bool operator==(const Elbows&) const = default;
};
