#pragma once

// Travel offline, estimated from the straight line between two points.
namespace StraightLine {

enum class Way { Drive, Walk, Transit };

// A route is the great-circle distance times this, never shorter than the line.
inline constexpr double detourFactor = 1.3;

// Metres per second for each way of travel; walking is the slowest.
constexpr double speed(Way way)
{
    switch (way) {
    case Way::Walk: return 5.0 / 3.6;
    case Way::Transit: return 25.0 / 3.6;
    case Way::Drive: break;
    }
    return 60.0 / 3.6;
}

}  // namespace StraightLine
