#pragma once
#include "ui/RenderScene.h"

#include <QList>

// The hub window's scenes: "teamwork" as it stands, and the workspace pages
// "workspace-edit:<name>", "workspace-new-agent", "workspace-person:<id>", "workspace-agent:<contact>".
namespace HubScenes {
QList<RenderScene> scenes();
RenderScene::Drawn build(const QString& base);
}  // namespace HubScenes
