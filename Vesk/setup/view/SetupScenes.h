#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The render mode's picture of the persona setup wizard ("mirel") on a new
// model and the Telegram bridge as it stands.
namespace SetupScenes {
QList<RenderScene> scenes();
}  // namespace SetupScenes
