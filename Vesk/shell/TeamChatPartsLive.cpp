/*
 * Supplies team chat with its profile widgets, call controls and setup message through one object
 * behind the TeamChatParts interface. install() hands that object over, and team chat then makes
 * widgets through it and passes them back as plain QWidget pointers to be refreshed or measured.
 * The call controls all work on the single shared AgentCall, so the button, the bar and the calls
 * to start or end speak of the same call.
 */
#include "shell/TeamChatPartsLive.h"

#include "calls/AgentCall.h"
#include "calls/view/CallBar.h"
#include "calls/view/CallButton.h"
#include "profiles/view/ProfilePane.h"
#include "profiles/view/TeamAddMembers.h"
#include "profiles/view/TeamNameGroup.h"
#include "setup/Setup.h"
#include "teamchat/view/TeamChatParts.h"

namespace {

// Holds no data of its own. Widgets are made under the parent given, which by Qt's rules then owns
// them.
class LiveParts final : public TeamChatParts {
public:
    QWidget* profile(AgentStore& store, TeamChatState& state, People& people, QWidget* parent) override
    {
        return new ProfilePane(store, state, people, parent);
    }
    void refreshProfile(QWidget* profile) override
    {
        // The caller knows the pane only as a QWidget, so the cast finds its real type; a null or
        // any other widget is left alone.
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

    QWidget* callButton(const ChatID& chat, AgentStore& store, QWidget* parent) override
    {
        // The title starts empty; refreshCallButton() sets it, together with whether the chat can
        // be called.
        return new CallButton(chat, QString(), store, AgentCall::shared(), parent);
    }
    void refreshCallButton(QWidget* button, const QString& title, const ChatID& chat, const AgentStore& store) override
    {
        auto* call = qobject_cast<CallButton*>(button);
        if (!call) return;
        call->setTitle(title);
        call->setCallable(AgentCall::callable(chat, store));
    }
    QWidget* callBar(Voice& voice, QWidget* parent) override { return new CallBar(AgentCall::shared(), voice, parent); }
    int callBarHeight(const QWidget* bar, int width) override
    {
        const auto* call = qobject_cast<const CallBar*>(bar);
        // A widget that is not a CallBar, or null, takes no height.
        return call ? call->heightFor(width) : 0;
    }
    std::optional<ChatID> callChat() override { return AgentCall::shared().chat(); }
    void endCall() override { AgentCall::shared().end(); }
    void followCall(QObject* context, std::function<void()> changed) override
    {
        // The connection ends when context is destroyed, so changed may use what context owns.
        // Each call adds another connection, so one follower should call this once.
        QObject::connect(&AgentCall::shared(), &AgentCall::changed, context, std::move(changed));
    }
    bool callable(const ChatID& chat, const AgentStore& store) override { return AgentCall::callable(chat, store); }
    void startCall(const ChatID& chat, AgentStore& store) override { AgentCall::shared().start(chat, store, false, false); }

    QString missingNeeds() override
    {
        // An empty string means nothing is missing. Otherwise the text is the informative part of
        // the setup alert for all the missing needs together.
        const QList<Setup::Need> missing = Setup::missing(Setup::wants(), [](const QString& name) { return Setup::found(name); });
        return missing.isEmpty() ? QString() : Setup::needsAlert(missing).informative;
    }
};

}  // namespace

namespace TeamChatPartsLive {

void install()
{
    TeamChatParts::install(std::make_unique<LiveParts>());
}

}  // namespace TeamChatPartsLive
