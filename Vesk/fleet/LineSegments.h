#pragma once
#include <QLineF>
#include <QList>

// The connector between one box and the row of boxes under it, in a band of
// the given height: down from the parent to the middle, across the children
// (only with two or more of them), and down to each child.
namespace LineSegments {
QList<QLineF> of(double from, const QList<double>& to, double height);
}
