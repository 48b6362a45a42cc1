#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The render mode's scenes, in the order in which a base name is tried; the
// first row that takes it wins, and the last row takes any name. The whole
// table is in RenderScenes.cpp.
namespace RenderScenes {

const QList<RenderScene>& table();
const RenderScene& match(const QString& base);

}  // namespace RenderScenes
