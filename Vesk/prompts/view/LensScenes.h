#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The Lenses window: a shipped lens picked, a new lens whose abbreviation is
// taken, and an empty set.
namespace LensScenes {
QList<RenderScene> scenes();
}  // namespace LensScenes
