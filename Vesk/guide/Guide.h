// guide/: the screen guide: the flow of one guide, what it reads of the screen and
// the app in front, the answer's steps and following the user's clicks; its rings,
// bubble and panels are in view/.

#pragma once
#include "agents/RunState.h"
#include "base/Later.h"
#include "guide/GuideControl.h"
#include "guide/GuideState.h"
#include "platform/Accessibility.h"
#include "platform/AppRegistry.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The screen guide: a goal for the app in front, that app's controls and a
// picture of the screen sent to the engine's agent "guide", and its answer as
// numbered steps ringed on the screen. The flow of one guide and the state it
// shares. Main thread only; the screen is read on the accessibility service's
// reader thread, and answers that come too late are dropped by phase, run id
// and the guide they were asked for.
namespace Guide {

// What the flow asks of the guide's windows, filled in by the views at start.
// Each may be empty: the flow then goes on without it.
struct Windows {
    std::function<void()> showAskPanel;   // the goal panel for the current state
    std::function<void()> hideAskPanel;   // orders it out and forgets it
    std::function<void()> showBubble;     // shows or re-places the bubble
    std::function<void()> closeBubble;    // orders it out and forgets it
    std::function<void()> showRings;      // rings for the current steps
    std::function<void()> clearRings;
    std::function<void()> startFollowing; // the follow timer
    std::function<void()> stopFollowing;
    std::function<void()> watchForYou;    // the global event monitor
    std::function<void()> stopWatching;
    // Orders out this program's visible windows; answers what brings them back.
    std::function<std::function<void()>()> hideOurWindows;
    // Speaks a text marked with an id (the voice service when empty).
    std::function<void(const QString& text, const QString& id)> speak;
};
void setWindows(Windows windows);

// The current guide; replaced by a fresh one at every start.
GuideState& state();
// The controls of the latest question, where step targets are looked up.
const GuideControls& controls();
// The element behind each step's control, by step number.
const QHash<int, Accessibility::Handle>& elements();
// The app and window title noted before the latest question.
struct LookedAt {
    qint64 pid = 0;
    std::optional<QString> title;
};
std::optional<LookedAt> lookedAt();
void forgetLookedAt();

// A fresh state with nothing on screen (the developer runs start from it).
void resetState();
// Opens a new guide for the app in front.
void start();
// The goal panel's field was submitted: the first look, unless the goal is blank.
void begin();
// Reads the screen and asks the engine. `first`: no earlier run to follow;
// `note`: a correction from the user; `changed`: the screen changed under the steps.
void look(bool first, const std::optional<QString>& note, bool changed);
// Applies the engine's answer to the latest question.
void check(const RunState& run);
// Sends the "Tell it more" text as a correction.
void tell();
// Ends the guide's windows, rings, timers and engine process. A question or
// answer still on its way is forgotten.
void close();
// The app to guide: the one in front, else, while this program is, the last other one.
std::optional<AppRegistry::App> frontApp();
// Keeps the app in front as the one being guided, before a window of ours takes
// the keyboard: frontApp() answers it while we are in front.
void keepGuidedApp();
// Follows the front app from now on (the shell calls it once at start).
void watcher();

// Crosses a step off, or back on when it is done; carries on when all are done.
void cross(int id);

// What the flow calls of the windows.
void showBubble();
void showRings();
void clearRings();
void startFollowing();
void stopWatching();
void watchForYou();

// One-shot work on the guide's schedule; dropping the handle cancels it.
std::unique_ptr<QObject> later(int ms, std::function<void()> then);

// The delay before the picture runs on this schedule (tests: a fake clock).
void setScheduleForTesting(Later::Schedule schedule);
inline constexpr int pictureDelayMs = 80;
inline constexpr double narrowest = 10;

}  // namespace Guide
