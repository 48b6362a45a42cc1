/*
 * Describes the settings scenes for rendering, each with a name, a size and a function that builds
 * a fresh settings view at one pane.
 */
#include "settings/view/SettingsScenes.h"

#include "app/SettingsNav.h"
#include "settings/view/SettingsView.h"

namespace SettingsScenes {
namespace {
RenderScene::Build at(SettingsPane pane)
{
    return [pane](const QString&) -> RenderScene::Drawn {
        // The pane is set first because the view's constructor reads the shared navigator to
        // choose what to show.
        SettingsNav::shared().setPane(pane);
        return {std::make_unique<SettingsView>(), {}};
    };
}
}  // namespace

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("settings-screenshots"), M::exact, {900, 700}, 2, at(SettingsPane::screenshots)},
        {QStringLiteral("settings-support"), M::exact, {900, 600}, 2, at(SettingsPane::support)},
        {QStringLiteral("settings-chats"), M::exact, {900, 700}, 2, at(SettingsPane::chats)},
        {QStringLiteral("settings-voice"), M::exact, {900, 700}, 2, at(SettingsPane::voice)},
    };
}

}  // namespace SettingsScenes
