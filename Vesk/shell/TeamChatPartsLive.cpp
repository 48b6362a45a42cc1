#include "shell/TeamChatPartsLive.h"

#include "calls/AgentCall.h"
#include "profiles/view/ProfilePane.h"
#include "profiles/view/TeamAddMembers.h"
#include "profiles/view/TeamNameGroup.h"
#include "teamchat/view/TeamChatParts.h"

namespace {

class LiveParts final : public TeamChatParts {
public:
    QWidget* profile(AgentStore& store, TeamChatState& state, People& people, QWidget* parent) override
    {
        return new ProfilePane(store, state, people, parent);
    }
    void refreshProfile(QWidget* profile) override
    {
        if (auto* pane = qobject_cast<ProfilePane*>(profile)) pane->refresh();
    }
    QWidget* addMembers(AgentStore& store, TeamChatState& state, QWidget* parent) override
    {
        return new TeamAddMembers(store, state, parent);
    }
    QWidget* nameGroup(AgentStore& store, TeamChatState& state, QWidget* parent) override
    {
        return new TeamNameGroup(store, state, parent);
    }
    void previewCall(const ChatID& chat, AgentStore& store, bool video, bool screen) override
    {
        AgentCall::shared().preview(chat, store, video, screen);
    }
};

}  // namespace

namespace TeamChatPartsLive {

void install()
{
    TeamChatParts::install(std::make_unique<LiveParts>());
}

}  // namespace TeamChatPartsLive
