#pragma once
#include "shell/RenderScene.h"

// The hub window's scenes: "teamwork" as it stands, and the workspace pages
// "workspace-edit:<name>", "workspace-new-agent", "workspace-person:<id>", "workspace-agent:<contact>".
namespace RenderSceneHub {
RenderScene::Drawn build(const QString& base);
}  // namespace RenderSceneHub
