#pragma once
// The modifier-key watch grew into the input monitor; push-to-talk still reads it by this name.
#include "platform/InputMonitor.h"

using ModifierKeys = InputMonitor;
