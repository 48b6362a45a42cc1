#pragma once

// The usage window and its charts are built into a module of their own
// (vesk-usage.so), opened on first use: Qt Charts comes with it, and most starts
// never show the window.
namespace UsageOnUse {
// Shows or closes the Usage window (UsageWindow::toggle), the module opened first.
void toggle();
}  // namespace UsageOnUse

// The module's entry point, by this name in the module file.
extern "C" {
void vesk_usage_toggle();
}
