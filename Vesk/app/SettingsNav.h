#pragma once
#include "app/SettingsPane.h"

#include <optional>

// Where the settings window starts. The command line sets `first` before the
// window exists; the navigator starts at it, or at the general pane when empty.
namespace SettingsNav {

std::optional<SettingsPane>& first();

}  // namespace SettingsNav
