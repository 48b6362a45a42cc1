#pragma once
#include "support/FakeInputMonitor.h"

using FakeModifierKeys = FakeInputMonitor;
