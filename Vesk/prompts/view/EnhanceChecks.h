#pragma once
#include <QString>
#include <functional>

// The developer jobs of the Enhance panel: drawing it with sample pictures
// before and after a real rewrite, and trying out the words and the picture
// files that sending relies on. Both print to standard output.
namespace EnhanceChecks {

// Sample pictures and notes into the shared model with `ask`, snapshots of the
// view into out-before.png, out-hover.png and out-expanded.png (with pictures)
// and out-after.png (after the rewrite, when `run`). A count below 0 is 0.
void renderEnhance(const QString& ask, const QString& out, int pictures, bool run);

// Three samples of the words after the pictures, then ten pictures written to
// files, put on a private clipboard as file items and read back.
void sendCheck();

// The quoted form the reports print: newlines, tabs, quotes and backslashes escaped.
QString escaped(const QString& text);

// How long the job turns the event loop for a step (seconds); tests hand in their own.
using Turn = std::function<void(double seconds)>;
void setTurnForTesting(Turn turn);

}  // namespace EnhanceChecks
