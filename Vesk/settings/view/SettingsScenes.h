#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The render mode's settings scenes: the window's content at Screenshots,
// Support, Chats and Voice.
namespace SettingsScenes {

QList<RenderScene> scenes();

}  // namespace SettingsScenes
