#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The guide's rings drawn over a stand-in control: "guide-rings" shows two
// steps on one control (badges left and right) and one on another.
namespace GuideScenes {
QList<RenderScene> scenes();
}  // namespace GuideScenes
