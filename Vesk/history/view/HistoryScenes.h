#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The history window's scene, loaded while it settles.
namespace HistoryScenes {
QList<RenderScene> scenes();
}  // namespace HistoryScenes
