/*
 * Gives a usable icon size from the stored number; NaN or infinity counts as nothing stored, since
 * clamping passes NaN through.
 */
#include "claudeapp/DockTile.h"

#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace DockTile {

double sizeFrom(std::optional<double> stored)
{
    const double value = stored && std::isfinite(*stored) ? *stored : 64.0;
    return std::clamp(value, 16.0, 128.0);
}

double size()
{
    return sizeFrom(Defaults::shared().real(sizeKey.key()));
}

}  // namespace DockTile
