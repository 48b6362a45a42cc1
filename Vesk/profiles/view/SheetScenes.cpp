/*
 * Offers scenes that draw the group name sheet and the status sheet with data from the shared
 * store. Each maker refreshes the store, takes the first fitting item, fills a model and gives the
 * sheet actions that do nothing. One maker serves two scenes and tells them apart by name. Without
 * a fitting item it returns a short message instead.
 */
#include "profiles/view/SheetScenes.h"

#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "profiles/GroupNameModel.h"
#include "profiles/StatusSheetModel.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/StatusSheet.h"
#include "teamchat/chats/DirectChats.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace SheetScenes {
namespace {

// What a scene without its data shows instead, at `size`.
RenderScene::Drawn missing(const QString& text, QSize size)
{
    auto label = std::make_unique<QLabel>(text);
    label->setAlignment(Qt::AlignCenter);
    return {std::move(label), size};
}

RenderScene::Drawn groupName(const QString& base)
{
    AgentStore& store = AgentStore::shared();
    store.refresh();
    for (const DirectChat& chat : DirectChats::directChats(store)) {
        // A group needs at least two members; chats with fewer are passed over and the first that
        // fits is drawn.
        if (chat.members.size() < 2) continue;
        auto* model = new GroupNameModel;
        model->setName(QStringLiteral("Roommates"));
        if (base == QLatin1String("group-name-emoji")) {
            model->setIcon(QStringLiteral("🏠"));
            model->setColor(QStringLiteral("green"));
        }
        auto* sheet = new GroupNameSheet(chat, *model, [] {});
        // The sheet needs the model at construction, so the model is made first and becomes its
        // child afterwards; both are then deleted together.
        model->setParent(sheet);
        return {RenderScene::centred(sheet), {}};
    }
    return missing(QStringLiteral("No group chat yet"), {380, 100});
}

RenderScene::Drawn status(const QString& base)
{
    AgentStore& store = AgentStore::shared();
    store.refresh();
    // Returns before first(), which must not be called on an empty list.
    if (store.allMissions().isEmpty()) return missing(QStringLiteral("No mission yet"), {420, 100});
    const Agent agent = store.allMissions().first();
    auto* model = new StatusSheetModel;
    // The two status scenes differ in this flag alone.
    model->setPicked(base == QLatin1String("status-picked"));
    // The agent's own status, with actions that do nothing.
    StatusTarget target{MissionState::away(agent), StatusTarget::agentNote(), [](const std::optional<QDateTime>&) {}, [] {}};
    auto* sheet = new StatusSheet(std::move(target), *model, [] {});
    model->setParent(sheet);
    return {RenderScene::centred(sheet), {}};
}

}  // namespace

// The variant names must equal the strings compared in groupName and status; a name changed only
// here would draw the plain variant.
QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("group-name"), M::exact, {380, 330}, 2, groupName},        // group naming sheet
        {QStringLiteral("group-name-emoji"), M::exact, {380, 330}, 2, groupName},  // the same, icon and colour
        {QStringLiteral("status"), M::exact, {420, 260}, 2, status},               // status sheet of a mission
        {QStringLiteral("status-picked"), M::exact, {420, 260}, 2, status},        // the same, picked
    };
}

}  // namespace SheetScenes
