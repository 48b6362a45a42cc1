#pragma once
#include "profiles/ProfileTile.h"
#include "teamchat/ChatID.h"
#include "teamchat/thread/TeamWho.h"

#include <QList>

class AgentStore;
class TeamChatState;

// The row of tiles under a chat's name, by the kind of chat: a mission's run,
// status, edit, memory and files; a meeting's notes, new chat and delete; a
// direct chat's call, mission, name and files; the assistant's call, new chat,
// memory, settings and files. Sheets and other windows are reached through
// Navigation, the engine through the store.
namespace ProfileTiles {

QList<ProfileTile> tiles(const ChatID& chat, const TeamWho& who, AgentStore& store, TeamChatState& state);

// The conversation shows first, then the call starts in it.
void startCall(const ChatID& chat, AgentStore& store, TeamChatState& state);
// Asks for the assistant's new name; a cancelled or empty answer changes nothing.
void renameAssistant();
// Whether the header's status line offers "Clear status": the agent is paused or away.
bool clearable(const TeamWho& who);

}  // namespace ProfileTiles
