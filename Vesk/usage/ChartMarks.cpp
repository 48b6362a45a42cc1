/*
 * Works out round axis marks that start at 0 and go up to the first step at or above the top
 * value.
 */
#include "usage/ChartMarks.h"

#include "usage/UsageFormat.h"

#include <cmath>

namespace ChartMarks {

QList<Mark> marks(double top, int count)
{
    QList<Mark> out{{0, UsageFormat::shortText(0)}};
    if (!(top > 0) || count < 1) return out;
    const double raw = top / count;
    // With top 45000 and count 4, raw is 11250 and power 10000; the first factor that reaches raw
    // is 2, so the marks are 0, 20000, 40000 and 60000.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    step = std::max(step, 1.0);
    for (double v = step; v < top + step; v += step) {
        const double value = std::round(v);
        // A mark's label is the short form only when the value is whole.
        out.append({value, value == v ? UsageFormat::shortText(qint64(value)) : QString()});
        if (value >= top) break;
    }
    return out;
}

}  // namespace ChartMarks
