#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The commands window's scene: the engine's document and Claude's menus, read while it settles.
namespace CommandsScenes {
QList<RenderScene> scenes();
}  // namespace CommandsScenes
