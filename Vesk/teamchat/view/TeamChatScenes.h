#pragma once
#include "ui/RenderScene.h"

#include <QList>

// Team chat's scenes: its timings printed ("teamchat-bench"), the site's
// pictures ("site-…") and the window by its name grammar ("teamchat…").
namespace TeamChatScenes {
QList<RenderScene> scenes();
}  // namespace TeamChatScenes
