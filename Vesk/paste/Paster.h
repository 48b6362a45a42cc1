// paste/: putting content into another app (the paster and its steps), and the
// stored settings of pasting, screenshots and the dock, read by the areas above
// without reaching up into the dock's own folder.

#pragma once
#include "base/Later.h"
#include "platform/Accessibility.h"
#include "platform/AppRegistry.h"
#include "platform/Clipboard.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterPictures.h"
#include "paste/PasterSend.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The one road by which the program puts content into another app, by default
// Claude's message box: the content goes on the clipboard, the app's own Paste
// menu item is pressed (else Ctrl+V is sent), and a second later the clipboard
// gets back what it held. Main thread only; every wait is a timer on the
// schedule below, never a sleep.
//
// Claude's message box, reached through the accessibility service: which
// element it is, how to focus it, its text and the size of the composer around
// it. Each operation answers through its callback on the main thread once the
// app has answered, or has failed to within the time limit; none logs.
namespace Paster {

using Element = Accessibility::Element;
using App = AppRegistry::App;
using Content = Clipboard::Content;

// The topics of their own, all reachable here.
using PasterDelivery::claudeApp;
using PasterDelivery::claudeApps;
using PasterDelivery::deliver;
using PasterDelivery::isClaude;
using PasterDelivery::label;
using PasterDelivery::paste;
using PasterDelivery::pasteIntoClaude;
using PasterDelivery::permissionName;
using PasterDelivery::pickTarget;
using PasterDelivery::rawValue;
using PasterDelivery::startedAt;
using PasterDelivery::target;
using PasterDelivery::targets;
using PasterDelivery::took;
using PasterDelivery::waitUntilFront;
using PasterDelivery::Target;
using PasterDelivery::Then;
using PasterPictures::continuePictures;
using PasterPictures::forgetLastImageForTesting;
using PasterPictures::linesBetween;
using PasterPictures::numberPictures;
using PasterPictures::pasteImageIntoClaude;
using PasterPictures::pictureLabel;
using PasterSend::pastePicturesAndText;
using PasterSend::setSendFolderForTesting;

// Presses the app's menu item bound to Ctrl+V; answers whether one was found and pressed.
void pressMenuPaste(qint64 pid, std::function<void(bool)> done);
// The clipboard to put back after a paste. While an earlier paste's restore is
// pending and the clipboard still holds what we put there, the original that
// paste saved is handed out again, so overlapping pastes never lose it.
Content save();
// One second later, gives the saved content back unless the clipboard changed since `ifStill`.
void restore(const Content& saved, qint64 ifStill);
// How the transient notice is shown; the shell installs the real one.
void setNotice(std::function<void(const QString& text, double seconds)> show);
// Timers of every wait; empty puts back the main queue's.
void setSchedule(Later::Schedule schedule);
// Requests to other apps still unanswered, for tests stepping a fake clock.
int busyForTesting();
// Pending timers dropped, the state of a fresh process back.
void resetForTesting();
// The element with the keyboard focus in the app with this process id.
void focusedElement(qint64 pid, std::function<void(const std::optional<Element>&)> done);
// A short text for the log: role, subrole and description, each cut to 40
// characters, joined with " / "; "nothing" without an element.
QString describe(const std::optional<Element>& element);
// The message box under `window` (its first text area described "Prompt",
// breadth first), else the first text area met, else none; the conversation
// ("Chat messages") is not entered and at most 5000 elements are looked at.
void findPrompt(const Accessibility::Handle& window, std::function<void(const std::optional<Element>&)> done);
// Focuses the message box; answers what happened in the words the log lines use:
// "already focused", "focus restored", "no window", "found and focused",
// "found, could not focus", "not found, pasting anyway".
void focusPrompt(qint64 pid, std::function<void(const QString&)> done);
// The text of the box last found (else of the focused element).
void promptText(qint64 pid, std::function<void(const std::optional<QString>&)> done);
// The number of elements in the composer around the box (1 to 3000).
void composerSize(qint64 pid, std::function<void(std::optional<int>)> done);
// The message box last found or seen focused, for the life of the process.
std::optional<Accessibility::Handle> lastPrompt();

// Each test starts as the process does: no box known.
void forgetPromptForTesting();

inline constexpr int kSearchBudget = 5000;
inline constexpr int kComposerMost = 3000;
inline constexpr int kDescribeChars = 40;
inline constexpr int kComposerLevels = 3;

}  // namespace Paster
