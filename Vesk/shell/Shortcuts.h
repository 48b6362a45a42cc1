#pragma once
#include <QObject>
#include <functional>

class QWidget;

// Esc closes the program's active window, as its close button would, when that
// window has a title bar and a close button; Shift may be held, Ctrl, Alt and
// Meta may not. The key then goes no further; otherwise it goes on unchanged.
// Ctrl+, opens Settings from every window of the program and its tray menu; Ctrl+Q
// quits from every window, as the tray menu's Quit says.
namespace Shortcuts {

// Installs the application-wide monitor once; later calls do nothing.
void install();
bool installed();
// What Ctrl+, calls; nothing restores Settings.
void setSettingsOpenerForTesting(std::function<void()> open);
// What Ctrl+Q calls; nothing restores the program's quit.
void setQuitterForTesting(std::function<void()> quit);

// Whether Esc may close this window: a normal window or dialog with a title bar and a close button.
bool closesOnEsc(const QWidget* window);

}  // namespace Shortcuts
