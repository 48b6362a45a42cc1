#include "shell/RenderScenes.h"

#include "shell/ScreenshotKeys.h"
#include "shell/RenderSceneAvatars.h"
#include "shell/RenderSceneMarks.h"
#include "claudeapp/view/DockScenes.h"
#include "history/view/HistoryScenes.h"
#include "phone/view/OlvekPair.h"
#include "hub/view/HubScenes.h"
#include "profiles/view/OrgChartScene.h"
#include "prompts/view/CommandsScenes.h"
#include "prompts/view/LensScenes.h"
#include "settings/view/SettingsScenes.h"
#include "setup/view/SetupScenes.h"
#include "profiles/view/SheetScenes.h"
#include "teamchat/view/TeamChatScenes.h"
#include "ui/CaptureDiagnosticView.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <QWidget>

namespace RenderScenes {
namespace {

RenderScene::Drawn avatars(const QString&)
{
    return {std::make_unique<RenderSceneAvatars>(), {}};
}

RenderScene::Drawn marks(const QString&)
{
    return {std::make_unique<RenderSceneMarks>(), {}};
}

// The permission diagnostics in a grouped form, fed by the screenshot keys.
RenderScene::Drawn screenshots(const QString&)
{
    auto form = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(form.get());
    auto* group = new QGroupBox(form.get());
    auto* inner = new QVBoxLayout(group);
    CaptureDiagnosticView::KeyMonitor keys;
    keys.state = [] {
        return CaptureDiagnostic::Keys{ScreenshotKeys::monitorsInstalled(), ScreenshotKeys::keysLabel(), ScreenshotKeys::keysSeenAt()};
    };
    keys.reinstall = ScreenshotKeys::installKeyMonitors;
    inner->addWidget(new CaptureDiagnosticView(keys, nullptr, group));
    layout->addWidget(group);
    layout->addStretch();
    return {std::move(form), {}};
}

}  // namespace

// Every scene: the shell's own, then each area's, then the rows of views not
// built yet, then the welcome window, which takes any name. A name is tried in this order.
const QList<RenderScene>& table()
{
    using M = RenderScene::Match;
    static const QList<RenderScene> rows = [] {
        QList<RenderScene> all{
            {QStringLiteral("avatars"), M::exact, RenderSceneAvatars::frame, 2, avatars},
            {QStringLiteral("marks"), M::exact, RenderSceneMarks::frame, 2, marks},
            {QStringLiteral("screenshots"), M::exact, {680, 420}, 2, screenshots},  // permission diagnostics
            {QStringLiteral("orgchart-team"), M::exact, {360, 480}, 3, OrgChartScene::build},  // a mission team's org chart
        };
        all << TeamChatScenes::scenes() << HistoryScenes::scenes() << HubScenes::scenes();
        all << SettingsScenes::scenes();
        all << SheetScenes::scenes();
        all << SetupScenes::scenes();
        all << CommandsScenes::scenes();
        all << LensScenes::scenes();
        all << DockScenes::scenes();
        all << OlvekPair::scenes();
        all << SetupScenes::anyOther();
        return all;
    }();
    return rows;
}

const RenderScene& match(const QString& base)
{
    const QList<RenderScene>& rows = table();
    for (const RenderScene& row : rows)
        if (row.matches(base)) return row;
    return rows.last();
}

}  // namespace RenderScenes
