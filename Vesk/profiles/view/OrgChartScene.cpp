/*
 * Builds a card with an org chart from the shared agent store for the render mode. build refreshes
 * the store, turns the first mission that has satellites into nodes through members, and puts them
 * under the fixed lead from leadNode.
 */
#include "profiles/view/OrgChartScene.h"

#include "agents/AgentStore.h"
#include "fleet/FleetModel.h"
#include "profiles/view/OrgChart.h"
#include "teamchat/TeamChat.h"
#include "ui/Backdrop.h"
#include "ui/PanelCard.h"

#include <QVBoxLayout>

namespace OrgChartScene {
namespace {


}  // namespace

OrgNode leadNode()
{
    return {QStringLiteral("Lead"), QStringLiteral("orchestrator \u00b7 reports to you"),
            TeamAvatar::initial(QStringLiteral("L"), Palette::lead()), std::nullopt};
}

QList<OrgNode> members(const AgentStore& store)
{
    for (const Agent& agent : store.allMissions()) {
        // Both the mission and its satellite list may be absent, so each is tested before it is
        // dereferenced.
        if (!agent.mission || !agent.mission->satellites || agent.mission->satellites->isEmpty()) continue;
        const QList<Mission::Satellite>& satellites = *agent.mission->satellites;
        QStringList names;
        // The names are collected in a first pass because colorOfAgent takes the whole team's
        // names along with the one it colours.
        for (const Mission::Satellite& s : satellites) names << s.name;
        QList<OrgNode> out;
        for (const Mission::Satellite& s : satellites)
            out << OrgNode{s.name, QStringLiteral("worker \u00b7 reads ") + FleetModel::sourcesLabel(s.sources),
                           TeamAvatar::initialOf(s.name, Palette::colorOfAgent(s.name, names)), std::nullopt};
        return out;
    }
    return {};
}

RenderScene::Drawn build(const QString&)
{
    AgentStore& store = AgentStore::shared();
    // Must come before members, which reads the missions as the store holds them.
    store.refresh();
    auto frame = std::make_unique<Backdrop>();
    auto* outer = new QVBoxLayout(frame.get());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new PanelCard(cardRadius, [](const QPalette& p) { return Palette::field(Palette::tone(p)); }, frame.get());
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(padding, padding, padding, padding);
    auto* chart = new OrgChart(TeamChat::state(), OrgLayout::paneLevel, card);
    // With 20 points of padding on either side, the card comes to 308 + 2 * 20 = 348 wide.
    chart->setFixedWidth(chartWidth);
    chart->setNodes({leadNode()}, members(store));
    inner->addWidget(chart);
    outer->addWidget(card, 0, Qt::AlignCenter);
    return {std::move(frame), {}};
}

}  // namespace OrgChartScene
