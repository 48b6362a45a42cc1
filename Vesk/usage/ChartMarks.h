#pragma once
#include <QList>
#include <QString>

// Round marks for a token axis whose labels are compact numbers ("12k"): a
// value axis only takes a printf format, so the marks are worked out here and
// drawn as categories.
namespace ChartMarks {

struct Mark {
    double value = 0;
    QString label;
    bool operator==(const Mark&) const = default;
};
// From 0 up to the first round step at or above `top`, about `count` steps;
// only 0 when `top` is not above 0.
QList<Mark> marks(double top, int count = 4);

}  // namespace ChartMarks
