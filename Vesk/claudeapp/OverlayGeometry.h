#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where the dock goes, as plain arithmetic. Every rectangle and point here is in
// desktop points with the origin at the bottom-left corner of the primary screen
// and y growing upwards (a rectangle's y is its bottom edge); the panel converts
// once at the window with `fromScreen` and `toScreen`.
namespace OverlayGeometry {

constexpr double gap = 8;            // between Claude's window and an expanded dock, and below the screen's right edge
constexpr double minimumRoomWidth = 900;
constexpr double roomSlack = 2;      // a window within this of what we set is still ours
constexpr double clickDistance = 3;  // a drag shorter than this is a click
constexpr double unpinDistance = 40; // sideways, a drag this long leaves Claude's window
constexpr int pinMs = 400;
inline const QPointF defaultPinOffset{42, -72};

inline double maxX(const QRectF& r) { return r.x() + r.width(); }
inline double maxY(const QRectF& r) { return r.y() + r.height(); }

// From a top-left screen rectangle, given the primary screen's height, and back.
QRectF fromScreen(const QRectF& topLeft, double primaryHeight);
QRectF toScreen(const QRectF& bottomLeft, double primaryHeight);

// The dock's top-right corner when nothing is stored.
QPointF defaultAnchor(const QRectF& visible, bool ostrilla);

// The dock's frame for its top-right corner at `anchor`, kept inside the visible
// frame; when the dock is larger, its right and top edges win.
QRectF place(const QPointF& anchor, const QSizeF& size, const QRectF& visible);

// A pinned dock's top edge: at least where its bottom meets Claude's bottom (or
// Claude's top, when the dock is taller), never above Claude's top.
double pinnedTop(double wanted, const QRectF& claude, double dockHeight);

// A pinned dock's top-right corner beside Claude's window `claude`. `beside`:
// the dock is expanded and makes room, so its left edge sits 8 points right of
// the window; otherwise its right edge is the offset's x right of the window's.
QPointF pinnedAnchor(const QRectF& claude, const QSizeF& dock, const QPointF& offset, bool beside);

// The height offset a dock takes when pinning starts: where it stands now, kept within the window.
double adoptedOffsetY(double anchorY, const QRectF& claude, double dockHeight);

// Making room: the width Claude's window takes so that the dock fits beside it
// on the visible frame, or nothing when it already fits (an overlap of at most
// one point) or when the window would get narrower than 900 points.
std::optional<double> roomWidth(const QRectF& claude, double dockWidth, const QRectF& visible);
// Whether the window has left the frame we set (moved or resized by more than 2 points).
bool movedFrom(const QRectF& claude, const QRectF& set);
// Whether the window's width is still the one we set, within 2 points.
bool widthKept(const QRectF& claude, const QRectF& set);

// Drags, from the mouse where it began to where it is.
bool isClick(const QPointF& start, const QPointF& now);
bool unpins(const QPointF& start, const QPointF& now);

// Points as the settings store them: "{42, -72}".
QString pointText(const QPointF& p);
std::optional<QPointF> parsePoint(const QString& text);

// VESK_TILES as a count: unset, empty or not a whole number gives no limit;
// a negative number gives none at all.
qint64 tileLimitFrom(const std::optional<QString>& value);

}  // namespace OverlayGeometry
