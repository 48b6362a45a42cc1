#pragma once
// A round dot drawn from a picture made once, for the marks that pulse several
// times a second: filling an antialiased circle anew at every step costs several
// times more than laying down its picture.
#include <QColor>
#include <QRectF>

class QPainter;

namespace DotSprite {

// Draws the dot that fills `dot` in `color`, its alpha taken as the dot's opacity.
// The dot lands on the same pixels as drawEllipse would put it on, to a quarter pixel.
void draw(QPainter& painter, const QRectF& dot, const QColor& color);

}  // namespace DotSprite
