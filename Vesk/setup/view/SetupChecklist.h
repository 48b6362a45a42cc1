#pragma once

class QWidget;

// The "Setup" window: one window, made on first use and hidden on close.
namespace SetupChecklist {

// Opens the window or brings it to the front.
void show();
// At start in edition ostrilla: checks again, then offers the persona setup
// when everything is ready, else opens the window.
void offer();
// The window once made.
QWidget* window();
// Forgets the window (tests).
void resetForTesting();

}  // namespace SetupChecklist
