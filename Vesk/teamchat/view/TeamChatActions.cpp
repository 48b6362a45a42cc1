/*
 * Builds two menus from the models: the open chat's, with a middle block chosen by the kind of
 * chat, and the shorter one of a chat's row. Labels and the choice of items are settled while
 * building; the closures act on the models when an item is chosen. They hold the store and the
 * state by reference, so both must outlive the menu, but copy the chat, agent or title they need,
 * so the `who` and `row` passed in may go. Both menus archive through toggleArchive, which keeps
 * the look, the agent and the selection in step.
 */
#include "teamchat/view/TeamChatActions.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/MissionState.h"
#include "agents/People.h"
#include "app/Mirel.h"
#include "platform/Alerts.h"
#include "platform/Clipboard.h"
#include "platform/Workspace.h"
#include "app/Navigation.h"
#include "teamchat/list/ChatLinks.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/sending/TeamChatSend.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamChatParts.h"

#include <QFileInfo>

namespace {

using MenuItem = TeamMenuItem;

void copy(const QString& text)
{
    Clipboard::shared().setText(text);
}

void reveal(const QString& path)
{
    Workspace::shared().reveal(path);
}

// The mission's title comes first, then the assistant's current name for the agent called "chat",
// and the agent's own title last.
QString missionTitle(const Agent& agent)
{
    if (agent.mission) return agent.mission->title;
    if (agent.name == QLatin1String("chat")) return Mirel::name();
    return agent.title();
}

// Adds one of Stop and Run Now, then one of Resume and the status item, then the folder. Without
// an agent it adds nothing.
void missionBlock(TeamMenu& menu, const TeamWho& who, AgentStore& store)
{
    if (!who.agent) return;
    const Agent agent = *who.agent;
    if (store.views().working(agent)) {
        menu << MenuItem::action(QStringLiteral("Stop"), QStringLiteral("stop.fill"), [&store, agent] {
            store.requests().stop(agent);
        });
    } else {
        menu << MenuItem::action(QStringLiteral("Run Now"), QStringLiteral("play.fill"), [&store, agent] {
            // The model arguments are read on the click, so a setting changed after the menu was
            // built still counts.
            store.launcher().vesk(QStringList{QStringLiteral("pull"), agent.name} + RoleSettings::shared().modelArgs(QStringLiteral("agents")));
        });
    }
    const auto away = MissionState::away(agent);
    // Resume needs a `done` entry in the agent's folder and no away status. An agent that is both
    // done and away gets Edit Status instead, and one that is neither gets Set a Status.
    if (QFileInfo::exists(agent.dir + QStringLiteral("/done")) && !away) {
        menu << MenuItem::action(QStringLiteral("Resume"), QStringLiteral("play.circle"),
                             [&store, agent] { store.operations().setActive(agent, true); });
    } else {
        menu << MenuItem::action(away ? QStringLiteral("Edit Status…") : QStringLiteral("Set a Status…"),
                             QStringLiteral("moon.zzz"), [name = agent.name] { Navigation::shared().openStatusSheet(name); });
    }
    menu << MenuItem::action(QStringLiteral("Show Files in File Manager"), QStringLiteral("folder"),
                         [dir = agent.dir] { reveal(dir); });
}

void meetingBlock(TeamMenu& menu, const TeamWho& who, AgentStore& store, TeamChatState& state)
{
    // The check for turns also guards turns.first() below, which must not run on an empty list.
    if (!who.meeting || who.meeting->turns.isEmpty()) return;
    const Conversation meeting = *who.meeting;
    menu << MenuItem::action(QStringLiteral("Show Notes in File Manager"), QStringLiteral("folder"),
                         [dir = meeting.turns.first().dir()] { reveal(dir); });
    menu << MenuItem::separator();
    menu << MenuItem::action(QStringLiteral("Move to Trash"), QStringLiteral("trash"), [&store, &state, meeting] {
        store.operations().deleteConversation(meeting);
        // The deleted meeting must not stay selected, nor its profile stay in the pane.
        state.setSelected(std::nullopt);
        state.setPane(TeamChatState::Pane::thread);
    });
}

// An agent adds a way to its mission, whatever the members are. Then the member count decides: two
// or more make a group that can be named, and the block ends there; exactly one known person can
// be edited; no members add nothing more.
void dmBlock(TeamMenu& menu, const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state)
{
    if (who.agent) {
        const QString name = who.agent->name;
        menu << MenuItem::action(QStringLiteral("Open ") + missionTitle(*who.agent), QStringLiteral("scope"),
                             [&state, name] { state.open(ChatID::mission(name)); });
    }
    const auto direct = DirectChats::directChat(chat.value, store);
    if (!direct) return;
    if (direct->members.size() >= 2) {
        menu << MenuItem::action(QStringLiteral("Name Group…"), QStringLiteral("pencil"),
                             [id = direct->id] { Navigation::shared().openGroupNameSheet(id); });
        return;
    }
    if (direct->members.size() != 1) return;
    const auto person = People::shared().personFor(direct->members.first().id);
    if (!person) return;
    const Person p = *person;
    menu << MenuItem::action(QStringLiteral("Edit ") + p.name + QStringLiteral("…"), QStringLiteral("pencil"), [&state, p] {
        // Set before the pane changes, so that a pane reading it as it opens finds this person.
        state.setEditingPerson(p.id);
        state.setPane(TeamChatState::Pane::newAgent);
    });
    menu << MenuItem::action(QStringLiteral("Show Files in File Manager"), QStringLiteral("folder"), [&store, p] {
        const QString folder = People::shared().home(p);
        // An empty folder is passed over, as the path would otherwise lead to the store's own
        // home.
        if (!folder.isEmpty()) reveal(store.home() + QLatin1Char('/') + folder);
    });
}

void mirelBlock(TeamMenu& menu, AgentStore& store, TeamChatState& state)
{
    const QString name = Mirel::name();
    menu << MenuItem::action(QStringLiteral("New Chat"), QStringLiteral("square.and.pencil"), [&state] {
        // The flag goes first here too, so it is already set when the thread pane comes up.
        state.setFreshMirel(true);
        state.setPane(TeamChatState::Pane::thread);
    });
    menu << MenuItem::action(QStringLiteral("Rename ") + name + QStringLiteral("…"), QStringLiteral("pencil"), [name] {
        const Alerts::TextAnswer answer = Alerts::shared().ask(
            {QStringLiteral("Rename ") + name, name, {QStringLiteral("Rename"), QStringLiteral("Cancel")}});
        const QString typed = answer.text.trimmed();
        // Button 0 is Rename, by its place in the list above. Cancel changes nothing, and neither
        // does a name of blanks, which trims to empty.
        if (answer.button == 0 && !typed.isEmpty()) Mirel::rename(typed);
    });
    menu << MenuItem::action(name + QStringLiteral(" Settings…"), QStringLiteral("gearshape"),
                         [] { Navigation::shared().openSettingsAt(QStringLiteral("telegram")); });
    menu << MenuItem::action(QStringLiteral("Show Files in File Manager"), QStringLiteral("folder"),
                         [&store] { reveal(store.home() + QStringLiteral("/chat")); });
}

}  // namespace

namespace TeamChatActions {

// `wasArchived` must be the state before the call: the look's set is flipped, while the agent is
// set to the opposite of `wasArchived`. A stale value would leave the two disagreeing.
void toggleArchive(const ChatID& chat, bool wasArchived, AgentStore& store, TeamChatState& state)
{
    state.look().toggle(TeamChatLook::KeySet::archivedChats, chat);
    // Other kinds change only in the look, as does a mission whose agent the store does not find.
    if (chat.kind == ChatID::Kind::mission)
        if (const auto agent = store.views().agentNamed(chat.value)) store.operations().setArchived(*agent, !wasArchived);
    // Unarchiving, or archiving a chat that is not selected, leaves the selection alone.
    if (!wasArchived && state.selected() == chat) state.setSelected(std::nullopt);
}

TeamMenu make(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state)
{
    TeamMenu menu;
    // Stands for direct chats and the assistant; the two lines below replace it for missions and
    // meetings.
    QString details = QStringLiteral("Profile");
    if (chat.kind == ChatID::Kind::mission) details = QStringLiteral("Mission Details");
    if (chat.kind == ChatID::Kind::meeting) details = QStringLiteral("Meeting Details");
    menu << MenuItem::action(details, QStringLiteral("info.circle"), [&state] { state.setPane(TeamChatState::Pane::profile); });

    MenuItem copyMenu;
    copyMenu.kind = MenuItem::Kind::submenu;
    copyMenu.title = QStringLiteral("Copy");
    copyMenu.symbol = QStringLiteral("doc.on.doc");
    copyMenu.submenu << MenuItem::action(QStringLiteral("Copy Name"), {}, [title = who.title] { copy(title); });
    // Not every chat has a link, so this item may be left out, while the name and ID can always be
    // copied. All three texts are fixed when the menu is built.
    if (const auto link = ChatLinks::link(chat, store))
        copyMenu.submenu << MenuItem::action(QStringLiteral("Copy Link"), {}, [text = *link] { copy(text); });
    copyMenu.submenu << MenuItem::action(QStringLiteral("Copy ID"), {}, [id = ChatLinks::ident(chat, store)] { copy(id); });
    menu << copyMenu;

    menu << MenuItem::action(state.look().isPinned(chat) ? QStringLiteral("Unpin") : QStringLiteral("Pin"), QStringLiteral("pin"),
                         [&state, chat] { state.look().togglePin(chat); });
    menu << MenuItem::separator();
    switch (chat.kind) {
    case ChatID::Kind::mission: missionBlock(menu, who, store); break;
    case ChatID::Kind::meeting: meetingBlock(menu, who, store, state); break;
    case ChatID::Kind::dm: dmBlock(menu, chat, who, store, state); break;
    case ChatID::Kind::mirel: mirelBlock(menu, store, state); break;
    }
    // Meetings and the assistant get no archive item here, though the row menu offers it for every
    // kind.
    if (chat.kind == ChatID::Kind::mission || chat.kind == ChatID::Kind::dm) {
        // Picks the label and is also captured as toggleArchive's `wasArchived`.
        const bool archived = state.look().archivedChats().contains(chat.key());
        menu << MenuItem::separator();
        menu << MenuItem::action(archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"), QStringLiteral("archivebox"),
                             [&store, &state, chat, archived] { toggleArchive(chat, archived, store, state); });
    }
    return menu;
}

}  // namespace TeamChatActions

namespace ChatRowMenu {

TeamMenu make(const TeamChatSummary& row, AgentStore& store, TeamChatState& state)
{
    TeamMenu menu;
    const ChatID chat = row.id;
    TeamChatParts* parts = TeamChatParts::installed();
    // Without installed parts, or for a chat that cannot be called, the separator is left out too
    // and the menu starts with the pin item.
    if (parts && parts->callable(chat, store)) {
        menu << MenuItem::action(QStringLiteral("Call ") + row.title, QStringLiteral("phone"), [&store, &state, chat] {
            state.open(chat);
            // Looked up again, since the parts may have been replaced or taken away after the menu
            // was built; the pointer from above could then dangle.
            if (TeamChatParts* now = TeamChatParts::installed()) now->startCall(chat, store);
        });
        menu << MenuItem::separator();
    }
    menu << MenuItem::action(row.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), QStringLiteral("pin"),
                         [&state, chat] { state.look().togglePin(chat); });
    if (chat.kind == ChatID::Kind::dm) {
        const auto direct = DirectChats::directChat(chat.value, store);
        // The same test as in dmBlock: a chat with one member is not a group and gets no naming
        // item.
        if (direct && direct->members.size() >= 2)
            menu << MenuItem::action(QStringLiteral("Name Group…"), QStringLiteral("pencil"),
                                 [id = direct->id] { Navigation::shared().openGroupNameSheet(id); });
    }
    menu << MenuItem::separator();
    // Title and symbol tell what the click will do, not the present state: a muted chat offers
    // Show Alerts.
    menu << MenuItem::action(row.muted ? QStringLiteral("Show Alerts") : QStringLiteral("Hide Alerts"),
                         row.muted ? QStringLiteral("bell") : QStringLiteral("bell.slash"),
                         [&state, chat] { state.look().toggle(TeamChatLook::KeySet::muted, chat); });
    menu << MenuItem::action(row.archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"), QStringLiteral("archivebox"),
                         [&store, &state, chat, archived = row.archived] {
                             TeamChatActions::toggleArchive(chat, archived, store, state);
                         });
    menu << MenuItem::separator();
    if (chat.kind == ChatID::Kind::mirel) {
        // The assistant's chat keeps the item in its usual place, but greyed out and with no
        // action behind it.
        MenuItem disabled = MenuItem::action(QStringLiteral("Delete…"), QStringLiteral("trash"), {});
        disabled.enabled = false;
        menu << disabled;
    } else {
        menu << MenuItem::action(QStringLiteral("Delete…"), QStringLiteral("trash"), [&store, &state, chat, title = row.title] {
            TeamChatSend::confirmDelete(chat, title, store, state);
        });
    }
    return menu;
}

}  // namespace ChatRowMenu
