#pragma once
#include <QString>

// A developer run of one whole question without the user: times the store and
// the reading, reads a running app, takes the screen, runs the engine's guide
// agent cold, waits for its answer, prints the steps and draws them as rings on
// the screenshot and as the bubble would show them. Everything it reports is
// printed. Main thread only; it blocks until done.
namespace GuideCheck {

// `bundle`: the desktop id of a running app; `out`: the rings picture, beside
// which the bubble pictures go ("-steps.png", "-more.png").
void check(const QString& bundle, const QString& goal, const QString& out);

inline constexpr int pollMs = 500;
inline constexpr int waitLimitMs = 180000;

}  // namespace GuideCheck
