#pragma once
#include <QImage>
#include <QString>
#include <functional>

// The guide's developer runs that need no user: the simulation replays the
// built-in scenarios through the crossing rule and the bubble's corners, and
// draws the bubble in a few states. Main thread only.
namespace GuideSim {

// Prints one line per check; true when every check passed. Pictures go to
// "sim-<name>.png" in `out` (none when the folder is missing).
bool simulate(const QString& out);

// The bubble for the current guide in the dark look, after the event loop has
// turned for `settleMs`; a null image when it could not be drawn.
QImage bubblePicture(int settleMs);
// Writes a picture as PNG; false when it could not.
bool writePicture(const QImage& image, const QString& path);

// How the settle time passes (tests: without waiting); empty puts the real one back.
using Settle = std::function<void(int ms)>;
void setSettleForTesting(Settle settle);

}  // namespace GuideSim
