#pragma once
#include "Coordinate.h"

#include <numbers>

// Great-circle arithmetic on a sphere of the earth's mean radius.
namespace Geo {

constexpr double earthRadiusMetres = 6371008.8;
constexpr double metresPerDegree = 111194.93;  // along a meridian

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double distance(const Coordinate& a, const Coordinate& b);

}  // namespace Geo
