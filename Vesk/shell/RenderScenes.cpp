/*
 * Gathers the scenes of the program's parts into one table and finds the row for a base name. The
 * table is built at the first call: the rows are collected, sorted by a fixed list of names and
 * closed with a row that takes any name, so a lookup has an answer for whatever it is given. The
 * scenes built here return a widget and leave its size empty.
 */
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
#include "settings/view/SettingsScenes.h"
#include "setup/view/SetupScenes.h"
#include "profiles/view/SheetScenes.h"
#include "teamchat/view/TeamChatScenes.h"
#include "ui/CaptureDiagnosticView.h"

#include <QGroupBox>
#include <algorithm>
#include <QVBoxLayout>
#include <QWidget>

namespace RenderScenes {
namespace {

RenderScene::Drawn avatars(const QString&)
{
    // The empty size makes Rendering::write fall back on the size in the table's row, which is
    // this widget's own frame.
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
    // Handed over as a function, so the view can read the keys' state afresh rather than keep a
    // copy from the time it was built.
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

// Every scene, in the order in which a base name is tried; the welcome window,
// last, takes any name. Only "teamchat-bench" before the "teamchat" prefix
// changes what a name draws, but the order is the one written down for the mode.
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
        all << TeamChatScenes::scenes() << HistoryScenes::scenes() << HubScenes::scenes() << SettingsScenes::scenes()
            << SheetScenes::scenes() << SetupScenes::scenes() << CommandsScenes::scenes() << DockScenes::scenes()
            << OlvekPair::scenes();
        // Static, which lets the comparator below use it without a capture. A new scene needs its
        // name here as well as in its own list.
        static const QStringList order{
            "mirel", "teamchat-bench", "site-", "orgchart-team", "teamchat", "pair", "avatars", "marks", "pin", "dock",
            "history", "settings-screenshots", "settings-support", "setup", "setup-fresh", "group-name",
            "group-name-emoji", "status", "status-picked", "settings-chats", "settings-voice", "commands", "dock-icon",
            "screenshots", "workspace-edit:", "workspace-new-agent", "workspace-person:", "workspace-agent:", "teamwork"};
        // A name missing from the order gets index -1 and would sort before every listed one.
        std::stable_sort(all.begin(), all.end(), [](const RenderScene& a, const RenderScene& b) {
            return order.indexOf(a.name) < order.indexOf(b.name);
        });
        // In a debug build this stops when a scene was added or removed without its name in the
        // order.
        Q_ASSERT(all.size() == order.size());
        // Added after the sort, since it has to stay last: any row behind it could not be reached.
        all << SetupScenes::anyOther();
        return all;
    }();
    return rows;
}

// The reference points into the static table, so it stays valid after the call.
const RenderScene& match(const QString& base)
{
    const QList<RenderScene>& rows = table();
    for (const RenderScene& row : rows)
        if (row.matches(base)) return row;
    return rows.last();
}

}  // namespace RenderScenes
