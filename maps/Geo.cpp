#include "Geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}

double Geo::distance(const Coordinate& a, const Coordinate& b)
{
    // Haversine: steady for short distances, where the law of cosines loses digits.
    const double dLat = radians(b.latitude - a.latitude);
    const double dLon = radians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(a.latitude)) * std::cos(radians(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadiusMetres * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}
