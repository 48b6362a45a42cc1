#include "shell/RenderScenes.h"

#include "shell/RenderSceneAvatars.h"
#include "shell/RenderSceneMarks.h"
#include "shell/RenderSceneHub.h"
#include "shell/Entries.h"
#include "agents/AgentStore.h"
#include "history/HistoryModel.h"
#include "history/view/HistoryView.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatBench.h"
#include "teamchat/TeamMessageMenu.h"
#include "teamchat/view/EmojiPicker.h"
#include "teamchat/view/TeamChatWindow.h"
#include "shell/TeamChatScene.h"
#include "base/Log.h"
#include "platform/Defaults.h"
#include "ui/CaptureDiagnosticView.h"

#include <cstdio>

#include <QGroupBox>
#include <QVBoxLayout>
#include <QWidget>

bool RenderScene::matches(const QString& base) const
{
    switch (match) {
    case Match::exact: return base == name;
    case Match::prefix: return base.startsWith(name);
    case Match::anything: return true;
    }
    return false;
}

QString RenderScene::title() const
{
    if (match == Match::prefix && (name.endsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char(':'))))
        return name.chopped(1);
    return name;
}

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
        return CaptureDiagnostic::Keys{Entries::monitorsInstalled(), Entries::keysLabel(), Entries::keysSeenAt()};
    };
    keys.reinstall = Entries::installKeyMonitors;
    inner->addWidget(new CaptureDiagnosticView(keys, nullptr, group));
    layout->addWidget(group);
    layout->addStretch();
    return {std::move(form), {}};
}

// The history window over a model of its own, loading while the scene settles.
RenderScene::Drawn history(const QString&)
{
    auto* model = new HistoryModel();
    auto view = std::make_unique<HistoryView>(*model);
    model->setParent(view.get());
    model->load();
    return {std::move(view), {}};
}

// Prints its lines and draws nothing.
RenderScene::Drawn teamchatBench(const QString&)
{
    AgentStore& store = AgentStore::shared();
    store.refresh();
    TeamChatBench::run(store, [](const QString& line) {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }, [&store](const TeamChatBench::MenuRequest& r) {
        return TeamMessageMenu::printed(
            TeamMessageMenu::make(r.run, r.mine, r.report, r.from, r.chat, store, TeamChat::state()));
    });
    return {};
}

// The team chat family, by the parts of its name: the emoji picker alone
// ("…:emoji" last; it reads the recent list and leaves it as it is), else the
// window as it stands, over the chat and state the name sets up.
RenderScene::Drawn teamchat(const QString& base)
{
    TeamChatState& state = TeamChat::state();
    const TeamChatScene::Drawn drawn = TeamChatScene::apply(base, AgentStore::shared(), state);
    if (drawn.emoji) return {std::make_unique<EmojiPicker>(Defaults::shared(), [](const QString&) {}), drawn.size};
    return {std::make_unique<TeamChatWindow>(AgentStore::shared(), state), drawn.size};
}

}  // namespace

// Every scene, in the order in which base names are tried. A row whose build
// is empty waits for its view: it logs "<title>: not built in" and writes
// nothing. Each view's issue fills in its rows here.
const QList<RenderScene>& table()
{
    using M = RenderScene::Match;
    static const QList<RenderScene> rows{
        {QStringLiteral("mirel"), M::exact, {560, 900}, 2, {}},                  // persona setup wizard
        {QStringLiteral("teamchat-bench"), M::exact, {}, 0, teamchatBench},      // prints team chat timings, ends at once
        {QStringLiteral("site-"), M::prefix, {1180, 760}, 3, {}},                // team chat, slack style, a team open
        {QStringLiteral("orgchart-team"), M::exact, {360, 480}, 3, {}},          // org chart card of a mission team
        {QStringLiteral("teamchat"), M::prefix, {}, 3, teamchat},                // team chat by its name grammar
        {QStringLiteral("pair"), M::exact, {520, 600}, 2, {}},                   // phone pairing with a fresh code
        {QStringLiteral("avatars"), M::exact, RenderSceneAvatars::frame, 2, avatars},
        {QStringLiteral("marks"), M::exact, RenderSceneMarks::frame, 2, marks},
        {QStringLiteral("pin"), M::exact, {1260, 240}, 2, {}},                   // dock placement sketches
        {QStringLiteral("dock"), M::exact, {260, 900}, 2, {}},                   // the dock after a store refresh
        {QStringLiteral("history"), M::exact, {1080, 680}, 6, history},          // history window, loaded
        {QStringLiteral("settings-screenshots"), M::exact, {900, 700}, 2, {}},   // settings at Screenshots
        {QStringLiteral("settings-support"), M::exact, {900, 600}, 2, {}},       // settings at Support
        {QStringLiteral("setup"), M::exact, {580, 760}, 2, {}},                  // setup checklist, signed in
        {QStringLiteral("setup-fresh"), M::exact, {580, 760}, 2, {}},            // setup checklist, new computer
        {QStringLiteral("group-name"), M::exact, {380, 330}, 2, {}},             // group naming sheet
        {QStringLiteral("group-name-emoji"), M::exact, {380, 330}, 2, {}},       // the same, icon and colour
        {QStringLiteral("status"), M::exact, {420, 260}, 2, {}},                 // status sheet of a mission
        {QStringLiteral("status-picked"), M::exact, {420, 260}, 2, {}},          // the same, picked
        {QStringLiteral("settings-chats"), M::exact, {900, 700}, 2, {}},         // settings at Chats
        {QStringLiteral("settings-voice"), M::exact, {900, 700}, 2, {}},         // settings at Voice
        {QStringLiteral("commands"), M::exact, {760, 620}, 4, {}},               // commands window, filled by the engine
        {QStringLiteral("dock-icon"), M::exact, {640, 190}, 2, {}},              // dock icon in its states
        {QStringLiteral("screenshots"), M::exact, {680, 420}, 2, screenshots},   // permission diagnostics
        {QStringLiteral("workspace-edit:"), M::prefix, {1440, 1000}, 4, RenderSceneHub::build},     // hub editing a mission
        {QStringLiteral("workspace-new-agent"), M::exact, {1440, 2000}, 4, RenderSceneHub::build},  // hub's new agent page
        {QStringLiteral("workspace-person:"), M::prefix, {1440, 1000}, 4, RenderSceneHub::build},   // hub at a person
        {QStringLiteral("workspace-agent:"), M::prefix, {1440, 1000}, 4, RenderSceneHub::build},    // hub at an agent
        {QStringLiteral("teamwork"), M::exact, {1440, 860}, 2, RenderSceneHub::build},              // hub as it stands
        {QStringLiteral("welcome"), M::anything, {600, 560}, 2, {}},             // permissions welcome window
    };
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
