#pragma once
#include "guide/GuideStep.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The guide's two coordinate spaces and the places of its rings and bubble.
// The guide's own space counts from the top-left of the primary screen, y
// downwards; the "window-system" space counts from its bottom-left, y upwards,
// with `top` the primary screen's max y. Rings and the bubble are worked out in
// the window-system space and turned back once, where a window is placed.
namespace GuideGeometry {

// (x, y, w, h) becomes (x, top - (y + h), w, h); the same formula turns it back.
QRectF cocoa(const QRectF& rect, double top);
QRectF fromCocoa(const QRectF& rect, double top);

// A ring's panel around a target, in the window-system space: the target grown
// by 4 points at the sides and 3 above and below, then by `ringInset` all round.
QRectF ringFrame(const QRectF& target, double top);
inline constexpr double ringInset = 22;

struct Ring {
    QRectF frame;  // window-system space
    int number = 0;
    bool right = false;  // badge at the top-right: an earlier ring has the same target
    bool operator==(const Ring&) const = default;
};
// A ring for each step not done that has a target, in step order.
QList<Ring> rings(const QList<GuideStep>& steps, double top);

// The bottom-left origin for a panel of `size` in `area`: the first of top
// right, bottom right, bottom left, top left and right middle (16 points in)
// that meets none of `avoid`; top right when all do.
QPointF spot(const QSizeF& size, const QRectF& area, const QList<QRectF>& avoid);
// What the bubble avoids: the targets of the steps not done, grown by 14 points.
QList<QRectF> avoided(const QList<GuideStep>& steps, double top);

// The primary screen's max y (0 without screens).
double top();
// The main screen's visible area in the window-system space; the zero rectangle without one.
QRectF visibleArea();

}  // namespace GuideGeometry
