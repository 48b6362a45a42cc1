#pragma once
#include <QWidget>

class GuideBubble;

// The guide's two floating panels: the goal panel, shown at start, and the
// bubble, which stays until the guide closes. Both can take typing; when the
// goal is sent or the more field closes, the keyboard goes back to the app
// being guided. Main thread only.
namespace GuidePanels {

void showAskPanel();
void hideAskPanel();
// Shows the bubble for the current state, or measures and places it again.
void showBubble();
void closeBubble();

QWidget* askPanel();
QWidget* bubbleWindow();
GuideBubble* bubble();

// The bubble's top-left for a size: where the user left it, else the spot
// away from the rings, in the top-left space of the screen.
QPoint placeFor(const QSize& size);

}  // namespace GuidePanels
