#pragma once

// A point on the earth in degrees.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    // Inside the ranges a map can hold: -90…90 and -180…180.
    bool onMap() const;
    bool operator==(const Coordinate&) const = default;
};
