#pragma once
#include "platform/SettingKey.h"

#include <optional>

// The size of the dock's tab icon. This desktop has no dock tile size to read:
// the number stored under "dock.tileSize" (no pane writes it) stands in, else 64.
namespace DockTile {

inline const SettingKey<double> sizeKey{"dock.tileSize", 64.0};

double size();
// A stored value, clamped to 16…128; nothing stored gives 64.
double sizeFrom(std::optional<double> stored);

}  // namespace DockTile
