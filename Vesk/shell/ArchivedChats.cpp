/*
 * Carries the archived state of mission chats over to their agents: the overload without arguments
 * feeds the stored keys to the other one.
 */
#include "shell/ArchivedChats.h"
#include "teamchat/TeamChatSettings.h"

#include "agents/AgentStore.h"
#include "platform/Defaults.h"

#include <QFileInfo>

namespace ArchivedChats {

QStringList migrate(AgentStore& store, const QStringList& archivedKeys)
{
    static const QString prefix = QStringLiteral("mission:");
    QStringList archived;
    for (const QString& chat : archivedKeys) {
        // Keys of other chats are passed over; "mission:scout" looks up the agent "scout".
        if (!chat.startsWith(prefix)) continue;
        const std::optional<Agent> agent = store.views().agentNamed(chat.mid(prefix.size()));
        // Anything at "done" counts: a stopped mission stays as the user left it.
        if (!agent || QFileInfo::exists(agent->dir + QStringLiteral("/done"))) continue;
        store.operations().setArchived(*agent, true);
        // Reports the store's name for the agent, not the key's text.
        archived << agent->name;
    }
    return archived;
}

void migrate()
{
    migrate(AgentStore::shared(), Defaults::shared().get(TeamChatSettings::archived));
}

}  // namespace ArchivedChats
