#pragma once
#include "Coordinate.h"

// Great-circle arithmetic on a sphere of the earth's mean radius.
namespace Geo {

constexpr double earthRadiusMetres = 6371008.8;
constexpr double metresPerDegree = 111194.93;  // along a meridian

double distance(const Coordinate& a, const Coordinate& b);

}  // namespace Geo
