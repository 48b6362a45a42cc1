#pragma once
#include "platform/Accessibility.h"

#include <QString>
#include <functional>
#include <optional>

// Claude's message box, reached through the accessibility service: which
// element it is, how to focus it, its text and the size of the composer around
// it. Each operation answers through its callback on the main thread once the
// app has answered, or has failed to within the time limit; none logs.
namespace PasterPrompt {

using Element = Accessibility::Element;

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

}  // namespace PasterPrompt
