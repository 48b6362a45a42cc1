/*
 * Default answers for a map service: a place with only its coordinate, and the great-circle
 * distance.
 */
#include "MapService.h"

#include "Geo.h"

Place MapService::placeAt(const Coordinate& coordinate) const
{
    Place p;
    p.coordinate = coordinate;
    return p;
}

double MapService::distance(const Coordinate& a, const Coordinate& b) const { return Geo::distance(a, b); }
