#pragma once
#include <functional>

// Points the guide's flow at its windows (rings, and hiding this program's
// windows while the screen's picture is taken). Called once at start.
namespace GuideWindows {
void install();
// Orders out this program's visible windows; answers what brings them back
// in front without taking the keyboard.
std::function<void()> hideOurWindows();
}  // namespace GuideWindows
