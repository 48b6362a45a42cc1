#pragma once
#include "base/Later.h"
#include "platform/AppRegistry.h"
#include "platform/Clipboard.h"

#include <functional>
#include <memory>

// What the paster's sequences share: their timers, the count of unanswered
// requests, the keystroke, the clipboard kept and put back, the text pastes fall back to.
namespace PasterSteps {

using App = AppRegistry::App;
using Content = Clipboard::Content;

// Runs `then` on the main thread `ms` later, on the paster's schedule.
void after(int ms, std::function<void()> then);

// Wraps an answer so the request counts as pending until it comes.
void began();
void ended();
template <class F>
auto tracked(F done)
{
    began();
    return [done = std::move(done)](auto&&... args) mutable {
        ended();
        done(std::forward<decltype(args)>(args)...);
    };
}

// The paste keystroke into `app`: its Paste menu item, else Ctrl+V. Ctrl+V goes
// only while the app is in front; `done(false)` when nothing was sent.
void keystroke(const App& app, std::function<void(bool sent)> done);
// When nothing could be pasted: the content stays on the clipboard for the user.
void leaveOnClipboard(const Content& content);
// The text that tells the user to paste by hand.
inline const QString kPressToPaste = QStringLiteral("Copied. Press Ctrl+V to paste it.");
void showNotice(const QString& text, double seconds);

// Writes content as one paste of ours (so save() can tell our content from the user's).
qint64 write(const Content& content);
// A save() whose restore will never run.
void release();

// Presses the app's menu item bound to Ctrl+V; answers whether one was found and pressed.
void pressMenuPaste(qint64 pid, std::function<void(bool)> done);
// The clipboard to put back after a paste. While an earlier paste's restore is
// pending and the clipboard still holds what we put there, the original that
// paste saved is handed out again, so overlapping pastes never lose it.
Content save();
// One second later, gives the saved content back unless the clipboard changed since `ifStill`;
// where reads of the clipboard can be seen, not before another program read the
// paste, or four seconds more have passed.
void restore(const Content& saved, qint64 ifStill);
// How the transient notice is shown; the shell installs the real one.
void setNotice(std::function<void(const QString& text, double seconds)> show);
// Timers of every wait; empty puts back the main queue's.
void setSchedule(Later::Schedule schedule);
// Requests to other apps still unanswered, for tests stepping a fake clock.
int busyForTesting();
// Pending timers dropped, the clipboard's bookkeeping as in a fresh process.
void resetForTesting();

inline Content pngContent(const QByteArray& png) { return {{QStringLiteral("image/png"), png}}; }

}  // namespace PasterSteps
