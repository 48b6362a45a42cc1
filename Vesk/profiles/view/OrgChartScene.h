#pragma once
#include "profiles/OrgNode.h"
#include "ui/RenderScene.h"

#include <QList>

class AgentStore;

// The render mode's "orgchart-team": the org chart card of the first mission
// team, its lead over its members; without a team, the lead alone.
namespace OrgChartScene {

inline constexpr int chartWidth = 308;
inline constexpr int padding = 20;
inline constexpr qreal cardRadius = 12;

// The sample lead: "Lead", "orchestrator · reports to you", "L" in the lead colour.
OrgNode leadNode();
// The members of the first mission, in store order, that has any: each by its
// name, "worker · reads " and what it reads, its initial in its team colour;
// no chat to open. Empty when no mission has members.
QList<OrgNode> members(const AgentStore& store);

RenderScene::Drawn build(const QString& base);

}  // namespace OrgChartScene
