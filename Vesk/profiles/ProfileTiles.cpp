/*
 * Builds the action tiles for a chat, with tiles() choosing the builder by the kind of chat. Which
 * tiles appear, and their titles, is settled when the list is built, so it has to be built again
 * to follow a change such as a run starting. What a tile does is a closure that runs later, on a
 * press. The closures copy the agents, ids and paths they need but hold the store and the window
 * state by reference, so both must outlive the tiles.
 */
#include "profiles/ProfileTiles.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/MissionState.h"
#include "app/Mirel.h"
#include "app/Navigation.h"
#include "calls/AgentCall.h"
#include "platform/Alerts.h"
#include "platform/Workspace.h"
#include "profiles/AgentMemory.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatState.h"

#include <QFileInfo>

namespace ProfileTiles {
namespace {

using Pane = TeamChatState::Pane;

void reveal(const QString& path)
{
    Workspace::shared().reveal(path);
}

QList<ProfileTile> missionTiles(const Agent& agent, AgentStore& store)
{
    QList<ProfileTile> tiles;
    // The first place holds either Stop or Run Now, so a mission already at work is not offered a
    // second run.
    if (store.views().working(agent)) {
        tiles.append({QStringLiteral("stop.fill"), QStringLiteral("Stop"), [&store, agent] {
                          store.requests().stop(agent);
                      }});
    } else {
        // The model arguments are read when the tile is pressed, not when it is built, so a
        // setting changed in between counts for this run.
        tiles.append({QStringLiteral("play.fill"), QStringLiteral("Run Now"), [&store, agent] {
                          store.launcher().vesk(QStringList{QStringLiteral("pull"), agent.name} +
                                     RoleSettings::shared().modelArgs(QStringLiteral("agents")));
                      }});
    }
    const std::optional<MissionState::Away> away = MissionState::away(agent);
    // Resume needs the marker file and no absence: a mission that is away gets "Edit Status" even
    // if the file exists, and one with neither gets "Set a Status".
    if (QFileInfo::exists(agent.dir + QStringLiteral("/done")) && !away) {
        tiles.append({QStringLiteral("play.circle.fill"), QStringLiteral("Resume"),
                      [&store, agent] { store.operations().setActive(agent, true); }});
    } else {
        tiles.append({QStringLiteral("face.smiling"), away ? QStringLiteral("Edit Status") : QStringLiteral("Set a Status"),
                      [name = agent.name] { Navigation::shared().openStatusSheet(name); }});
    }
    tiles.append({QStringLiteral("pencil"), QStringLiteral("Edit"),
                  [name = agent.name] { Navigation::shared().missionForm(name); }});
    tiles.append({QStringLiteral("brain"), QStringLiteral("Memory"),
                  [&store, name = agent.name] { AgentMemory::open(name, store); }});
    tiles.append({QStringLiteral("folder.fill"), QStringLiteral("Files"), [dir = agent.dir] { reveal(dir); }});
    return tiles;
}

QList<ProfileTile> meetingTiles(const Conversation& meeting, AgentStore& store, TeamChatState& state)
{
    // The Notes tile takes its folder from the first turn, and first() must not be called on an
    // empty list.
    if (meeting.turns.isEmpty()) return {};
    return {
        {QStringLiteral("doc.text.fill"), QStringLiteral("Notes"), [dir = meeting.turns.first().dir()] { reveal(dir); }},
        {QStringLiteral("square.and.pencil"), QStringLiteral("New Chat"), [&state] { state.newChat(); }},
        {QStringLiteral("trash.fill"), QStringLiteral("Delete"),
         [&store, &state, meeting] {
             // The closure owns a copy of the meeting, so it stays usable while the conversation
             // is deleted. The selection is then cleared, so that the window does not go on
             // pointing at a deleted chat.
             store.operations().deleteConversation(meeting);
             state.setSelected(std::nullopt);
             state.setPane(Pane::thread);
         }},
    };
}

QList<ProfileTile> directTiles(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state)
{
    // A direct chat's conversation also arrives in who.meeting. Without a turn there is no folder
    // for Files, and the whole row is left out.
    if (!who.meeting || who.meeting->turns.isEmpty()) return {};
    QList<ProfileTile> tiles;
    if (AgentCall::callable(chat, store))
        tiles.append({QStringLiteral("phone.fill"), QStringLiteral("Call"),
                      [chat, &store, &state] { startCall(chat, store, state); }});
    if (who.agent)
        tiles.append({QStringLiteral("scope"), QStringLiteral("Mission"), [&state, name = who.agent->name] {
                          // The pane is set last, so the mission's profile is what shows in the
                          // end.
                          state.open(ChatID::mission(name));
                          state.setPane(Pane::profile);
                      }});
    // Only a chat with two or more members gets the Name tile; with one member there is no group
    // to name.
    if (const std::optional<DirectChat> direct = DirectChats::directChat(chat.value, store);
        direct && direct->members.size() >= 2)
        tiles.append({QStringLiteral("pencil"), QStringLiteral("Name"),
                      [id = direct->id] { Navigation::shared().openGroupNameSheet(id); }});
    tiles.append({QStringLiteral("folder.fill"), QStringLiteral("Files"),
                  [dir = who.meeting->turns.first().dir()] { reveal(dir); }});
    return tiles;
}

QList<ProfileTile> assistantTiles(AgentStore& store, TeamChatState& state)
{
    // These five tiles do not depend on any state. The Files path is put together on the press,
    // from the store's home at that moment.
    return {
        {QStringLiteral("phone.fill"), QStringLiteral("Call"),
         [&store, &state] { startCall(ChatID::mirel(), store, state); }},
        {QStringLiteral("square.and.pencil"), QStringLiteral("New Chat"),
         [&state] {
             state.setFreshMirel(true);
             state.setPane(Pane::thread);
         }},
        {QStringLiteral("brain"), QStringLiteral("Memory"),
         [&store] { AgentMemory::open(QStringLiteral("chat"), store); }},
        {QStringLiteral("gearshape.fill"), QStringLiteral("Settings"),
         [] { Navigation::shared().openSettingsAt(QStringLiteral("telegram")); }},
        {QStringLiteral("folder.fill"), QStringLiteral("Files"),
         [&store] { reveal(store.home() + QStringLiteral("/chat")); }},
    };
}

}  // namespace

QList<ProfileTile> tiles(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state)
{
    switch (chat.kind) {
    // A mission or meeting chat whose data is absent gets no tiles; the test must come before the
    // dereference. directTiles() makes its own check.
    case ChatID::Kind::mission: return who.agent ? missionTiles(*who.agent, store) : QList<ProfileTile>();
    case ChatID::Kind::meeting: return who.meeting ? meetingTiles(*who.meeting, store, state) : QList<ProfileTile>();
    case ChatID::Kind::dm: return directTiles(chat, who, store, state);
    case ChatID::Kind::mirel: return assistantTiles(store, state);
    }
    return {};
}

void startCall(const ChatID& chat, AgentStore& store, TeamChatState& state)
{
    state.setPane(Pane::thread);
    AgentCall::shared().start(chat, store, false, false);
}

void renameAssistant()
{
    const QString name = Mirel::name();
    const Alerts::TextAnswer answer =
        Alerts::shared().ask({QStringLiteral("Rename ") + name, name, {QStringLiteral("Rename"), QStringLiteral("Cancel")}});
    const QString typed = answer.text.trimmed();
    // Button 0 is "Rename", the first in the list above, so the order of the buttons matters. An
    // answer of spaces alone is trimmed to nothing and ignored.
    if (answer.button == 0 && !typed.isEmpty()) Mirel::rename(typed);
}

bool clearable(const TeamWho& who)
{
    // A run in progress hides the offer even when an absence is set, and the agent is tested
    // before it is dereferenced.
    return !who.working && who.agent && MissionState::away(*who.agent).has_value();
}

}  // namespace ProfileTiles
