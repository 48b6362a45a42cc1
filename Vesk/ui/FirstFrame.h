#pragma once
#include <functional>

class QWidget;

// Work a window's opening asks for that can wait until the window is on the screen:
// a child process (a fork of this whole process) or a long read would otherwise
// stand between the user and the window's first frame.
namespace FirstFrame {

// Calls `then` once the shown top-level `window` has drawn its first frame (its
// exposure handled, which paints and flushes it), at once when it is on the screen
// already, or after `limitMs` when no exposure comes. Never when the window goes first.
void after(QWidget* window, std::function<void()> then, int limitMs = 2000);

}  // namespace FirstFrame
