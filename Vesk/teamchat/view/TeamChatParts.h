#pragma once
#include "teamchat/ChatID.h"

#include <memory>

class AgentStore;
class People;
class QWidget;
class TeamChatState;

// What other areas draw inside team chat's window: the panes beside a chat's
// thread (the profile, the new-chat and new-group panes) and a sample call for
// the render scenes. Team chat shows them without knowing their types; the
// shell installs the program's at start. Without one the panes stay empty and
// a sample call shows nothing.
class TeamChatParts {
public:
    virtual ~TeamChatParts() = default;

    virtual QWidget* profile(AgentStore& store, TeamChatState& state, People& people, QWidget* parent) = 0;
    // The profile made for the chat it opens on, at once.
    virtual void refreshProfile(QWidget* profile) = 0;
    virtual QWidget* addMembers(AgentStore& store, TeamChatState& state, QWidget* parent) = 0;
    virtual QWidget* nameGroup(AgentStore& store, TeamChatState& state, QWidget* parent) = 0;
    // A call on the chat with no session, camera or capture, as a scene shows it.
    virtual void previewCall(const ChatID& chat, AgentStore& store, bool video, bool screen) = 0;

    // The installed parts, or nullptr.
    static TeamChatParts* installed();
    // Replaces the installed parts; nullptr takes them away.
    static void install(std::unique_ptr<TeamChatParts> parts);
};
