#include "Geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double Geo::distance(const Coordinate& a, const Coordinate& b)
{
    // Haversine: steady for short distances, where the law of cosines loses digits.
    const double dLat = Geo::radians(b.latitude - a.latitude);
    const double dLon = Geo::radians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(Geo::radians(a.latitude)) * std::cos(Geo::radians(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadiusMetres * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}
