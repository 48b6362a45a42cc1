#include "teamchat/view/TeamChatScenes.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "platform/Defaults.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamChatBench.h"
#include "teamchat/list/TeamMessageMenu.h"
#include "teamchat/view/EmojiPicker.h"
#include "teamchat/view/TeamChatScene.h"
#include "teamchat/view/TeamChatView.h"
#include "voice/Voice.h"

#include <QWidget>
#include <cstdio>

namespace TeamChatScenes {
namespace {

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

// The team chat window's content over the shared models; nothing is marked
// seen, as no window is on screen.
std::unique_ptr<QWidget> chatView()
{
    return std::make_unique<TeamChatView>(AgentStore::shared(), TeamChat::state(), Voice::shared(), People::shared(),
                                          TeamChatView::MarkSeen{});
}

// The team chat family, by the parts of its name: the emoji picker alone
// ("…:emoji" last; it reads the recent list and leaves it as it is), else the
// window as it stands, over the chat and state the name sets up.
RenderScene::Drawn teamchat(const QString& base)
{
    TeamChatState& state = TeamChat::state();
    const TeamChatScene::Drawn drawn = TeamChatScene::apply(base, AgentStore::shared(), state);
    if (drawn.emoji) return {std::make_unique<EmojiPicker>(Defaults::shared(), [](const QString&) {}), drawn.size};
    return {chatView(), drawn.size};
}

// The window's content for the site's pictures.
RenderScene::Drawn site(const QString& base)
{
    const QSize size = TeamChatScene::site(base, AgentStore::shared(), TeamChat::state());
    return {chatView(), size};
}

}  // namespace

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("teamchat-bench"), M::exact, {}, 0, teamchatBench},  // prints team chat timings, ends at once
        {QStringLiteral("site-"), M::prefix, {1180, 760}, 3, site},          // team chat, slack style, a team open
        {QStringLiteral("teamchat"), M::prefix, {}, 3, teamchat},            // team chat by its name grammar
    };
}

}  // namespace TeamChatScenes
