#pragma once
#include <QHash>
#include <QRect>
#include <optional>

class QWidget;

// Fills a window's screen, short of the dock panel when it is showing beside
// it, and puts the window back on the next toggle.
namespace WindowFill {

constexpr int dockGap = 8;
constexpr int minimumWidth = 600;

// The frame a window gets when filled: the screen's visible area, narrowed to
// leave room (and an 8-point gap) for the dock panel when one is given that
// overlaps the area, yet never narrower than 600 points.
QRect target(const QRect& visible, const std::optional<QRect>& dockPanel);

// Fills the window, or puts it back when it is filled. Does nothing without a
// window or a screen.
void toggle(QWidget* window);
bool isFilled(const QWidget* window);
// The frames of filled windows before they were filled, by window.
QHash<const QWidget*, QRect> before();

// The dock's floating panel, which a filled window leaves room for while it
// is visible. The dock registers it when it builds the panel.
void setDockPanel(QWidget* panel);
QWidget* dockPanel();

}  // namespace WindowFill
