/*
 * Places missions, then their members, by angle around the middle of the room. memberEnd() starts
 * from a mission's position, such as point() gives.
 */
#include "fleet/RadialGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace RadialGeometry {

QPointF centre(const QSizeF& room) { return {room.width() / 2, room.height() / 2}; }

double radius(const QSizeF& room) { return ringShare * std::min(room.width(), room.height()); }

QPointF point(int index, int count, const QSizeF& room)
{
    // The quarter turn taken off puts index 0 at the top; max() avoids dividing by a count of 0.
    const double a = 2 * std::numbers::pi * index / std::max(count, 1) - std::numbers::pi / 2;
    const QPointF c = centre(room);
    const double r = radius(room);
    return {c.x() + r * std::cos(a), c.y() + r * std::sin(a)};
}

QPointF memberEnd(const QPointF& mission, int j, int k, const QSizeF& room)
{
    const QPointF c = centre(room);
    // Centres the fan on the outward direction: 3 members turn by -0.5, 0 and 0.5 radians.
    const double d = std::atan2(mission.y() - c.y(), mission.x() - c.x()) + (j - (k - 1) / 2.0) * fan;
    const double r2 = memberShare * radius(room);
    return {mission.x() + r2 * std::cos(d), mission.y() + r2 * std::sin(d)};
}

}  // namespace RadialGeometry
