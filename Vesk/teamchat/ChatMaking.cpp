// Starting direct chats and groups, and deleting chats.
#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/EngineContract.h"
#include "agents/HandedFiles.h"
#include "agents/People.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "platform/Alerts.h"
#include "teamchat/GroupTurns.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatModel.h"
#include "teamchat/TeamChatSend.h"
#include "teamchat/TeamChatState.h"

#include <QUuid>

namespace TeamChatModel {

void startDM(const TeamContact& contact, const QString& text, AgentStore& store, TeamChatState& state)
{
    Q_UNUSED(state)
    const std::optional<Person> person = People::shared().personFor(contact.id);
    // A seat no person holds talks through the assistant's folder, with the seat's own context.
    const QString agent = person ? People::shared().home(*person) : QStringLiteral("chat");
    EngineArgs args = EngineContract::run(agent, text);
    args.person(person ? std::optional(person->id) : std::nullopt)
        .model(RoleSettings::shared().model(QStringLiteral("agents")))
        .kind(QStringLiteral("dm"))
        .context(HandedFiles::context(dmContext(contact, store, {})));
    const QString runs = store.home() + QLatin1Char('/') + agent + QStringLiteral("/runs/");
    store.launcher().vesk(args, [&store, runs, id = contact.id](const std::optional<QString>& runID) {
        if (!runID) return;
        // The marker names the contact; without it the run is no direct chat.
        Files::writeInside(runs, runs + *runID + QStringLiteral("/dm"), (id + QLatin1Char('\n')).toUtf8());
        store.runIndex().drop(runs + *runID);
        store.refresh();
        TeamChat::state().open(ChatID::dm(*runID));
    });
}

void startGroup(const QList<TeamContact>& members, const QString& text, AgentStore& store, TeamChatState& state)
{
    Q_UNUSED(state)
    const QString id = QStringLiteral("group-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    QStringList ids;
    DirectChat chat;
    chat.id = id;
    chat.members = members;
    for (const TeamContact& member : members) {
        ids << member.id;
        chat.convs.append(Conversation{QStringLiteral("pending-") + id + QLatin1Char('-') + member.id, {}});
    }
    GroupTurns::saveRoster(id, ids);
    GroupTurns::fresh().insert(id, chat);
    GroupTurns::send(text, chat, std::nullopt, std::nullopt, store);
}

void confirmDelete(const ChatID& chat, const QString& title, AgentStore& store, TeamChatState& state)
{
    if (chat.kind == ChatID::Kind::mirel) return;
    QString informative;
    switch (chat.kind) {
    case ChatID::Kind::mission:
        informative = QStringLiteral("The mission stops running and its chat goes to Recently Deleted, where you can "
                                     "restore it from Teamwork.");
        break;
    case ChatID::Kind::meeting:
        informative = QStringLiteral("The meeting's notes and replies move to the Trash. The file manager can put them back.");
        break;
    default:
        informative = QStringLiteral("The conversation moves to the Trash. The file manager can put it back.");
    }
    const int answer = Alerts::shared().show({QStringLiteral("Delete “") + title + QStringLiteral("”?"), informative,
                                              {QStringLiteral("Delete"), QStringLiteral("Cancel")}});
    if (answer != 0) return;

    switch (chat.kind) {
    case ChatID::Kind::mission:
        if (const auto agent = store.views().agentNamed(chat.value)) store.recentlyDeleted().trash(*agent);
        break;
    case ChatID::Kind::meeting:
        for (const Conversation& meeting : meetings(store))
            if (meeting.id == chat.value) {
                store.operations().deleteConversation(meeting);
                break;
            }
        break;
    case ChatID::Kind::dm:
        if (const auto direct = directChat(chat.value, store))
            for (const Conversation& conversation : direct->convs) store.operations().deleteConversation(conversation);
        break;
    case ChatID::Kind::mirel:
        break;
    }

    // Forgotten even when there was nothing left to delete.
    if (state.selected() == chat) {
        state.setSelected(std::nullopt);
        state.setPane(TeamChatState::Pane::thread);
    }
    QStringList pins = state.look().pins();
    pins.removeAll(chat.key());
    state.look().setPins(pins);
    QSet<QString> muted = state.look().muted();
    muted.remove(chat.key());
    state.look().setMuted(muted);
    QSet<QString> archived = state.look().archivedChats();
    archived.remove(chat.key());
    state.look().setArchivedChats(archived);
}

}  // namespace TeamChatModel
