#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The render mode's pictures of the setup windows: the persona setup wizard
// ("mirel"), the setup checklist signed in ("setup") and on a new computer
// ("setup-fresh"), and the permissions welcome window, which takes any name
// no other row takes and so goes last in the table.
namespace SetupScenes {
QList<RenderScene> scenes();
RenderScene anyOther();
}  // namespace SetupScenes
