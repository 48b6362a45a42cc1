#pragma once
#include "paste/Paster.h"

#include <functional>
#include <memory>

// What the paster's sequences share: their timers, the count of unanswered
// requests, the keystroke, the text pastes fall back to.
namespace PasterSteps {

using Paster::App;
using Paster::Content;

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

inline Content pngContent(const QByteArray& png) { return {{QStringLiteral("image/png"), png}}; }

}  // namespace PasterSteps
