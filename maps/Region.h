#pragma once
#include "Coordinate.h"

// An area around a centre that a place search takes as a hint.
struct Region {
    Coordinate centre;
    double northSouthMetres = 0;
    double eastWestMetres = 0;

    bool contains(const Coordinate& point) const;
    // South-west and north-east corners, in degrees.
    Coordinate southWest() const;
    Coordinate northEast() const;
    bool operator==(const Region&) const = default;
};
