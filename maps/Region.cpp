/*
 * Tests whether a point lies in a region and finds the region's corners. Both turn the sizes in
 * metres into half spans in degrees around the centre.
 */
#include "Region.h"

#include "Geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
double halfLatitudeSpan(const Region& r) { return r.northSouthMetres / 2 / Geo::metresPerDegree; }
double halfLongitudeSpan(const Region& r)
{
    // Degrees of longitude shrink towards the poles; near one, the region spans them all.
    const double c = std::cos(Geo::radians(r.centre.latitude));
    if (c < 1e-9) return 180;
    return std::min(180.0, r.eastWestMetres / 2 / (Geo::metresPerDegree * c));
}
double wrapLongitude(double lon)
{
    // Gives the short way round: from -179 to 179 the difference 358 becomes -2.
    double w = std::fmod(lon + 180.0, 360.0);
    if (w < 0) w += 360.0;
    return w - 180.0;
}
}  // namespace

bool Region::contains(const Coordinate& p) const
{
    if (std::abs(p.latitude - centre.latitude) > halfLatitudeSpan(*this)) return false;
    const double dLon = std::abs(wrapLongitude(p.longitude - centre.longitude));
    return dLon <= halfLongitudeSpan(*this);
}

Coordinate Region::southWest() const
{
    // Corners are cut off at the poles and the 180th meridian, while contains() wraps across that
    // meridian.
    return {std::max(-90.0, centre.latitude - halfLatitudeSpan(*this)),
            std::max(-180.0, centre.longitude - halfLongitudeSpan(*this))};
}

Coordinate Region::northEast() const
{
    return {std::min(90.0, centre.latitude + halfLatitudeSpan(*this)),
            std::min(180.0, centre.longitude + halfLongitudeSpan(*this))};
}
