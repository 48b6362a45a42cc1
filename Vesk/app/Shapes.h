#pragma once
#include <QPainterPath>

// The outlines of the persona's looks, drawn as its avatar and as the symbols
// of the same names ("sparkles", "leaf.fill", "star.fill", "moon.stars.fill").
// They are laid out in a 512-unit design square, y growing downwards, and carry
// their own fill rule: holes cut by subtraction depend on it.
namespace Shapes {

QPainterPath sparkles();   // three sparkles
QPainterPath leaf();       // a leaf with its vein cut out
QPainterPath star();       // a five-pointed star, point up
QPainterPath moonStars();  // a crescent with a sparkle

}  // namespace Shapes
