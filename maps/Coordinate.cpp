/*
 * Accepts only finite points within the degree ranges, limits included.
 */
#include "Coordinate.h"

#include <cmath>

bool Coordinate::onMap() const
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
        && std::abs(longitude) <= 180;
}
