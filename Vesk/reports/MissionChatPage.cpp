/*
 * Works out what a mission's chat pane shows and routes its composer's text. Without a
 * conversation, whether none exists or a new one was asked for, the page invites a question and
 * send() starts a chat; otherwise it replies.
 */
#include "reports/MissionChatPage.h"

#include "agents/AgentStore.h"
#include "reports/ChatTexts.h"
#include "hubstate/HubPaneState.h"

MissionChatPage MissionChatPage::of(const Agent& agent, const AgentStore& store, bool newChat)
{
    MissionChatPage page;
    if (!newChat) {
        const QList<Conversation> conversations = store.views().conversations(agent.name);
        // Relies on the store listing the newest conversation first.
        if (!conversations.isEmpty()) page.chat = conversations.first();
    }
    page.title = agent.title();
    page.header = QStringLiteral("Chat about ") + page.title;
    page.placeholder = page.chat ? QStringLiteral("Reply…") : QStringLiteral("Ask about ") + page.title + QStringLiteral("…");
    page.busy = page.chat && page.chat->working();
    return page;
}

std::optional<QString> MissionChatPage::send(AgentStore& store, HubPaneState& state, const Agent& agent,
                                             const std::optional<Conversation>& chat, const QString& text)
{
    if (chat) {
        if (!store.requests().follow(*chat, text)) return ChatTexts::cannotContinue();
        return std::nullopt;
    }
    if (!store.requests().chatAbout(agent, text)) return ChatTexts::notStarted();
    // Reached only once the chat has started, so a failed attempt stays in new-chat mode.
    state.setMissionNewChat(false);
    return std::nullopt;
}
