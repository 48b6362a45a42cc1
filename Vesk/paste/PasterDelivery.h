#pragma once
#include "platform/AppRegistry.h"
#include "platform/Clipboard.h"

#include <QString>
#include <functional>
#include <optional>

// Bringing the app a paste goes to forward, and one delivery into it.
namespace PasterDelivery {

using App = AppRegistry::App;
using Content = Clipboard::Content;

using Then = std::function<void(const std::optional<App>&)>;
// The app that receives a paste, at once or once Claude is brought forward;
// with `forward`, Claude is brought forward even when it reads as in front
// (a window of ours that just hid may still be named so).
void pickTarget(double pause, Then then, bool forward = false);
// Looks every 0.05 s until the app is in front or more than 2 s have passed
// since `sinceMs`, then hands it on `pause` seconds later.
void waitUntilFront(const App& app, qint64 sinceMs, double pause, Then then);
// Pastes `content` (named `what` in the log) into the chosen app, `label` first when given.
void deliver(const QString& what, const std::optional<QString>& label, const Content& content);
// `deleting` Backspaces, then the text with Ctrl+V into whatever has the keyboard.
// Answers the clipboard's change count of the text's write.
qint64 paste(const QString& text, int deleting);
// Logs how long after a screenshot's mouse-up the paste came (within 10 s), once.
void took(const QString& what);
// Set at a screenshot's mouse-up, in milliseconds since 1970; cleared by took().
std::optional<qint64>& startedAt();

void pasteIntoClaude(const QString& text);

}  // namespace PasterDelivery
