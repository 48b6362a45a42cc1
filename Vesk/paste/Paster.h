// paste/: putting content into another app (the paster and its steps), and the
// stored settings of pasting, screenshots and the dock, read by the areas above
// without reaching up into the dock's own folder.

#pragma once
#include "base/Later.h"
#include "platform/Accessibility.h"
#include "platform/AppRegistry.h"
#include "platform/Clipboard.h"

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

// Where pastes go, in the order the settings picker lists them.
enum class Target { claude, chat, front, clipboard };
QList<Target> targets();
QString rawValue(Target target);
QString label(Target target);
// From the "pasteTarget" setting, read afresh; anything unknown is claude.
Target target();
// The ids that count as the Claude desktop app, as AppRegistry reports apps.
const QStringList& claudeApps();
// The first running app whose id is one of claudeApps().
std::optional<App> claudeApp();
bool isClaude(const App& app);
// The desktop's name for the permission pastes need.
QString permissionName();

using Then = std::function<void(const std::optional<App>&)>;
// The app that receives a paste, at once or once Claude is brought forward.
void pickTarget(double pause, Then then);
// Looks every 0.05 s until the app is in front or more than 2 s have passed
// since `sinceMs`, then hands it on `pause` seconds later.
void waitUntilFront(const App& app, qint64 sinceMs, double pause, Then then);
// Pastes `content` (named `what` in the log) into the chosen app, `label` first when given.
void deliver(const QString& what, const std::optional<QString>& label, const Content& content);
// Presses the app's menu item bound to Ctrl+V; answers whether one was found and pressed.
void pressMenuPaste(qint64 pid, std::function<void(bool)> done);
// The clipboard to put back after a paste. While an earlier paste's restore is
// pending and the clipboard still holds what we put there, the original that
// paste saved is handed out again, so overlapping pastes never lose it.
Content save();
// One second later, gives the saved content back unless the clipboard changed since `ifStill`.
void restore(const Content& saved, qint64 ifStill);
// `deleting` Backspaces, then the text with Ctrl+V into whatever has the keyboard.
void paste(const QString& text, int deleting);
// Logs how long after a screenshot's mouse-up the paste came (within 10 s), once.
void took(const QString& what);
// Set at a screenshot's mouse-up, in milliseconds since 1970; cleared by took().
std::optional<qint64>& startedAt();

void pasteIntoClaude(const QString& text);

// A picture (PNG bytes): numbered into Claude, to the program's chat, to the
// app in front or onto the clipboard, as the target says. The same picture
// within 2 s is dropped.
void pasteImageIntoClaude(const QByteArray& png);
// "screenshots.number", on unless stored off.
bool numberPictures();
// "screenshots.lines" clamped to 0…5: newlines before every label but a run's first.
int linesBetween();
// The next "🖼 n " label; the numbering runs on while labels come within 300 s.
QString pictureLabel();
// The next label within 300 s is number `after` + 1.
void continuePictures(int after);

// All pictures at once as files, then the words, into the receiving app;
// pictures one by one when the files show nothing. `done` gets one short text.
void pastePicturesAndText(const QList<QByteArray>& pictures, const QString& text,
                          std::function<void(const QString&)> done);

// How the transient notice is shown; the shell installs the real one.
void setNotice(std::function<void(const QString& text, double seconds)> show);
// Timers of every wait; empty puts back the main queue's.
void setSchedule(Later::Schedule schedule);
// Requests to other apps still unanswered, for tests stepping a fake clock.
int busyForTesting();
// Pending timers dropped, the state of a fresh process back.
void resetForTesting();
void forgetLastImageForTesting();
// The folder pictures are written to, instead of a new one under the temporary folder.
void setSendFolderForTesting(const QString& folder);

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
