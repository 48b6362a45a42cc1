#pragma once
class QWidget;

// What every one-of-a-kind window of the program does alike: it opens in the
// middle of the screen, comes to the front when asked for again, and a toggle
// closes (hides) it only while it is the window the user is working in.
namespace SingleWindow {

// Places the window in the middle of the primary screen.
void centre(QWidget* window);
// Shows the window, out of the minimised state, raised and active.
void bringForward(QWidget* window);
// Whether a toggle should close it: shown, and the active window of the active application.
bool inFront(const QWidget* window);

}  // namespace SingleWindow
