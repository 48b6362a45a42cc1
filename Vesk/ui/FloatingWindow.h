#pragma once
#include <QWidget>

// Windows that float over the desktop (the dock, dim layers, rings, notices,
// live status panels): above the other windows, on every workspace, shown
// without taking the keyboard from the app in front. The one place that sets
// their window flags.
namespace FloatingWindow {

struct Style {
    bool frame = false;          // the window manager's title bar and border
    bool outsideManager = false; // not managed at all (no placement, no focus, no workspace)
    bool clickThrough = false;   // the pointer reaches the windows below
    bool translucent = false;    // a see-through background
};

Qt::WindowFlags flags(const Style& style);
// Gives a top-level widget the flags and attributes of the style; before it is shown.
void prepare(QWidget* window, const Style& style);
// Shows it above the others on every workspace, without activating this program.
// A see-through window on a desktop that cannot blend it is shaped to what it
// draws when shown, and again when its size changes while shown.
void show(QWidget* window);
// The shaping of show() alone, for a see-through window shown some other way (one
// that takes the keyboard): where nothing blends it, its clear corners would show
// black. Call before it is shown; it follows the window's size from then on.
void keepShaped(QWidget* window);
// Hands the keyboard back to the app that was last in front before this program
// took it; nothing when another app has it or that one is gone.
void handFocusBack();

}  // namespace FloatingWindow
