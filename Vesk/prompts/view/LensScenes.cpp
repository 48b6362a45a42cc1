/*
 * Describes the Lenses window's pictures for rendering: each scene has a name, the real window's
 * size and a function that brings a fresh editor into the wanted state.
 */
#include "prompts/view/LensScenes.h"

#include "prompts/LensEditor.h"
#include "prompts/view/LensWindow.h"
#include "prompts/view/LensWindowView.h"

namespace LensScenes {
namespace {

RenderScene::Build scene(std::function<void(LensEditor&)> set)
{
    return [set](const QString&) -> RenderScene::Drawn {
        auto* editor = new LensEditor(LensStore::locate());
        set(*editor);
        auto view = std::make_unique<LensWindowView>(*editor);
        // The view holds only a reference to the editor; as its child, the editor lives as long as
        // the view does.
        editor->setParent(view.get());
        return {std::move(view), {}};
    };
}

}  // namespace

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("lenses"), M::exact, LensWindow::kSize, 1, scene([](LensEditor& ed) {
             const QList<Lens> shipped = ed.store().lenses(LensStore::builtIn);
             // If no built-in lens has this name, nothing is picked.
             for (const Lens& lens : shipped)
                 if (lens.name == QLatin1String("standup")) ed.pick(lens);
         })},
        {QStringLiteral("lenses-new"), M::exact, LensWindow::kSize, 1, scene([](LensEditor& ed) {
             ed.newLens();
             ed.editAbbrev(QStringLiteral(";concise"));
             ed.editName(QStringLiteral("brief"));
             ed.editSummary(QStringLiteral("Two sentences at most"));
             ed.editBody(QStringLiteral("Answer in two sentences at most."));
         })},
        {QStringLiteral("lenses-empty"), M::exact, LensWindow::kSize, 1,
         scene([](LensEditor& ed) { ed.chooseSet(LensStore::mine); })},
    };
}

}  // namespace LensScenes
