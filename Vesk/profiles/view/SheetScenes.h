#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The render mode's pictures of the group name sheet ("group-name",
// "group-name-emoji") and the status sheet ("status", "status-picked"), drawn
// with sample values over the first group chat or mission; never saved.
namespace SheetScenes {
QList<RenderScene> scenes();
}  // namespace SheetScenes
