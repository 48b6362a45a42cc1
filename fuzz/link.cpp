// Links handed in by the desktop or a second launch, as the running program takes them.
#include "Target.h"

#include "shell/QuindleLink.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamChatStart.h"

namespace {

void setUp()
{
    QuindleLink::Routes routes;
    // Each route takes what the link gave it as a chat would.
    routes.openTeamChat = [](std::optional<ChatID> chat) {
        if (chat) (void)ChatID::fromKey(chat->key());
    };
    routes.newTeamChat = [](const QStringList&) {};
    routes.listedDirectChats = [](const AgentStore&) { return QList<TeamChatStart::DirectChatIDs>{{"dm-1", {"person:ana-1a2b"}}}; };
    routes.notice = [](const QString& text) { (void)text.size(); };
    QuindleLink::setRoutesForTesting(routes);
}

void one(const QByteArray& input)
{
    QuindleLink::shared().handle(QString::fromUtf8(input));
}

QList<QByteArray> seeds()
{
    const QByteArray scheme = QuindleLink::scheme().toUtf8();
    return {scheme + "://chat/mission/news", scheme + "://chat/dm/dm-1", scheme + "://chat/mirel",
            scheme + "://agent/ana-1a2b", scheme + "://chat/mission/%2E%2E%2Fx?y=1#z"};
}

QList<QByteArray> words()
{
    return {"://", "chat", "agent", "mission", "dm", "mirel", "%", "%2F", "%00", "?", "#", "@", ":", "//"};
}

}  // namespace

const RegisteredTarget registered{Target{"link", setUp, one, nullptr, seeds, words}};
