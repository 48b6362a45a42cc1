#pragma once
#include "teamchat/ChatID.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AgentStore;
class People;
class QObject;
class QWidget;
class TeamChatState;
class Voice;

// What other areas draw inside team chat's window: the panes beside a chat's
// thread (the profile, the new-chat and new-group panes), the call's button,
// bar and menu item, a sample call for the render scenes, and the needs
// check's words when the engine did not start. Team chat shows them without
// knowing their types; the shell installs the program's at start. Without one
// the panes stay empty, no chat can be called and nothing is said missing.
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

    // The call button in a chat's header, or nullptr; refreshed with the chat's
    // title and whether the chat can be called.
    virtual QWidget* callButton(const ChatID& chat, AgentStore& store, QWidget* parent) = 0;
    virtual void refreshCallButton(QWidget* button, const QString& title, const ChatID& chat,
                                   const AgentStore& store) = 0;
    // The bar over a chat's thread while that chat is on the call, and its height at a width.
    virtual QWidget* callBar(Voice& voice, QWidget* parent) = 0;
    virtual int callBarHeight(const QWidget* bar, int width) = 0;
    // The chat the call is on, if any; `changed` runs on each change of the call while `context` lives.
    virtual std::optional<ChatID> callChat() = 0;
    // Hangs up the call, if one is on.
    virtual void endCall() = 0;
    virtual void followCall(QObject* context, std::function<void()> changed) = 0;
    // The chat menus' "Call …": whether the chat can be called, and the call.
    virtual bool callable(const ChatID& chat, const AgentStore& store) = 0;
    virtual void startCall(const ChatID& chat, AgentStore& store) = 0;

    // What the needs check finds missing, in its own words; empty when nothing is.
    virtual QString missingNeeds() = 0;

    // The installed parts, or nullptr.
    static TeamChatParts* installed();
    // Replaces the installed parts; nullptr takes them away.
    static void install(std::unique_ptr<TeamChatParts> parts);
};
