#pragma once
#include <QPointF>
#include <QSizeF>

// Where the radial chart puts things in a room of the given size: the missions
// on a ring round the centre, the first straight above it and the next ones
// clockwise, each mission's members fanned out round it.
namespace RadialGeometry {

constexpr double ringShare = 0.3;    // of the smaller side
constexpr double memberShare = 0.55; // of the ring's radius
constexpr double fan = 0.5;          // radians between members

QPointF centre(const QSizeF& room);
double radius(const QSizeF& room);
QPointF point(int index, int count, const QSizeF& room);
// The end of member j of k, fanned round the direction from the centre to the mission.
QPointF memberEnd(const QPointF& mission, int j, int k, const QSizeF& room);

}  // namespace RadialGeometry
