#include "history/view/HistoryScenes.h"

#include "history/HistoryModel.h"
#include "history/view/HistoryView.h"

#include <QWidget>

namespace HistoryScenes {
namespace {

// The history window over a model of its own, loading while the scene settles.
RenderScene::Drawn history(const QString&)
{
    auto* model = new HistoryModel();
    auto view = std::make_unique<HistoryView>(*model);
    model->setParent(view.get());
    model->load();
    return {std::move(view), {}};
}

}  // namespace

QList<RenderScene> scenes()
{
    return {{QStringLiteral("history"), RenderScene::Match::exact, {1080, 680}, 6, history}};
}

}  // namespace HistoryScenes
