/*
 * Exposes the Usage window's toggle under an unmangled C name.
 */
#include "usage/UsageOnUse.h"
#include "usage/view/UsageWindow.h"

extern "C" void vesk_usage_toggle() { UsageWindow::toggle(); }
