#include "prompts/view/CommandsScenes.h"

#include "prompts/CommandsModel.h"
#include "prompts/view/CommandsView.h"

#include <QWidget>

namespace CommandsScenes {
namespace {

// A model of its own: the engine's `commands` fills the Claude Code lists and
// the menus of a running Claude the first tab. "commands:code" shows Claude Code's
// commands, which need no Claude app running.
RenderScene::Drawn commands(const QString& base)
{
    auto* model = new CommandsModel();
    auto view = std::make_unique<CommandsView>(*model);
    model->setParent(view.get());
    model->vesk({QStringLiteral("commands")}, [model](const std::optional<QByteArray>& bytes) { model->applyDoc(bytes); });
    model->readMenus();
    if (base == QLatin1String("commands:code")) model->setTab(1);
    return {std::move(view), {}};
}

}  // namespace

QList<RenderScene> scenes()
{
    return {{QStringLiteral("commands"), RenderScene::Match::prefix, {760, 620}, 4, commands}};
}

}  // namespace CommandsScenes
