#include "setup/view/SetupScenes.h"

#include "agents/AgentStore.h"
#include "setup/MirelSetupModel.h"
#include "setup/view/MirelSetupView.h"

#include <QVBoxLayout>

namespace SetupScenes {
namespace {

RenderScene::Drawn mirel(const QString&)
{
    auto frame = std::make_unique<QWidget>();
    auto* model = new MirelSetupModel(AgentStore::shared(), MirelSetupModel::Bridge::live(), frame.get());
    auto* column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new MirelSetupView(*model, frame.get()));
    column->addStretch();
    return {std::move(frame), {}};
}

}  // namespace

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {{QStringLiteral("mirel"), M::exact, {560, 900}, 2, mirel}};  // persona setup wizard
}

}  // namespace SetupScenes
