#pragma once
#include "guide/Guide.h"
#include "platform/Accessibility.h"
#include "platform/InputMonitor.h"

#include <QRectF>
#include <functional>
#include <optional>

// Following the user while steps are shown: every left click and key press in
// other apps is matched to a step, and twice a second the guided app's window
// title and the steps' controls are read again (a new page, a moved control).
// Main thread only.
namespace GuideFollow {

// Points the flow's watching and following hooks at the ones below.
void install(Guide::Windows& windows);

// The global monitor: on from the answer until the next look or the end.
void watch();
void unwatch();
bool watching();
// The follow timer.
void start();
void stop();

// What the monitor hands over.
void click(QPoint at);
void key(const InputMonitor::KeyDown& key);

// The element with the keyboard focus in the guided app, read on the
// accessibility service; the answer comes on the main thread.
struct Focus {
    std::optional<QRectF> frame;
    bool text = false;  // the element takes text
    Accessibility::Handle element;
};
void focusNow(std::function<void(const std::optional<Focus>&)> done);
void focusFrame(std::function<void(const std::optional<QRectF>&)> done);
// Whether an "AXRole" takes text.
bool takesText(const QString& axRole);

// A new look a second after every step is done, when all still are and the steps still show.
void lookSoon();
// Forgets the element that took the focus after a crossing click (each look).
void forgetClick();

inline constexpr int followMs = 500;
inline constexpr int refocusMs = 350;
inline constexpr int nextLookMs = 1000;
inline constexpr double moved = 3;
inline constexpr int readTimeoutMs = 300;

}  // namespace GuideFollow
