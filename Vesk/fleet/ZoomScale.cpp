/*
 * Computes scales and control texts from the numbers passed in; storing the result is left to the
 * caller.
 */
#include "fleet/ZoomScale.h"

#include <QtMath>
#include <algorithm>

namespace ZoomScale {

double base(double zoom, const QSizeF& chart, const QSizeF& room)
{
    if (zoom != 0) return zoom;
    // An empty chart cannot be fitted without dividing by zero.
    if (chart.width() <= 0 || chart.height() <= 0) return 1;
    // The tighter axis decides: a 1000 x 400 chart in an 808 x 608 room gets min(0.8, 1.5, 1) =
    // 0.8.
    return std::min({(room.width() - margin) / chart.width(), (room.height() - margin) / chart.height(), 1.0});
}

double zoomOut(double base) { return std::max(base / step, smallest); }

double zoomIn(double base) { return std::min(base * step, largest); }

double pinched(double base, double magnification) { return std::clamp(base * magnification, smallest, largest); }

QString percent(double shown) { return QString::number(qRound(shown * 100)) + QLatin1Char('%'); }

QString fitTitle(double zoom) { return zoom == 0 ? QStringLiteral("Fitted") : QStringLiteral("Fit"); }

bool fitEnabled(double zoom) { return zoom != 0; }

}  // namespace ZoomScale
