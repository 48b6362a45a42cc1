/*
 * Works out what the conversation pane shows and carries out its send. find() turns a chat id into
 * a conversation or nothing, and that result feeds both of() and send(): with a conversation the
 * pane is a transcript and a message is a reply, without one it is a new chat. of() only reads its
 * arguments and returns a fresh value, so pages can be compared.
 */
#include "reports/ChatPage.h"

#include "agents/AgentStore.h"
#include "app/Mirel.h"
#include "reports/ChatTexts.h"
#include "reports/HubLists.h"
#include "hubstate/HubPaneState.h"

ChatPage ChatPage::of(const Agent& agent, const std::optional<Conversation>& chat,
                      const std::optional<PendingImage>& pending)
{
    ChatPage page;
    if (chat && !chat->turns.isEmpty()) page.kind = chat->turns.first().kind;
    page.meeting = page.kind == QStringLiteral("board");
    page.brief = page.kind == QStringLiteral("brief");
    page.channel = chat ? chat->channel() : QStringLiteral("Mac");
    page.busy = chat && chat->working();

    // The kind is read only from a chat with turns, so `chat` holds a value whenever this is true.
    if (page.meeting) {
        page.capsules = chat->attendees();
        if (page.capsules.isEmpty()) page.capsules = {ChatTexts::notRecorded()};
        if (const std::optional<QString> agenda = chat->agenda()) page.about = QStringLiteral("About: ") + *agenda;
        page.headerBottom = page.about ? 2 : 8;
    }

    // A chat without turns has no kind and so still gets the back row.
    page.backRow = chat && !page.meeting && !page.brief;
    if (page.backRow) {
        const QString symbol = HubLists::channelIcon(page.channel);
        const QString title = HubLists::channelTitle(page.channel);
        page.backSymbol = symbol.isEmpty() ? QStringLiteral("bubble.left.fill") : symbol;
        page.backTitle = title.isEmpty() ? page.channel : title;
        page.backHelp = QStringLiteral("All chats ") + title.toLower();
    }

    page.transcript = chat.has_value();
    if (!chat) {
        page.emptySymbol = agent.icon;
        page.emptySummary = agent.summary;
    }

    page.placeholder = (chat ? QStringLiteral("Reply to ") : QStringLiteral("Message ")) + Mirel::name() + QStringLiteral("…");
    // A screenshot waiting for another agent is left out, so it doesn't appear in this composer.
    if (pending && pending->agent == agent.name) page.image = pending->png;
    return page;
}

std::optional<Conversation> ChatPage::find(const AgentStore& store, const Agent& agent, const QString& id)
{
    if (id.isEmpty()) return std::nullopt;
    for (const Conversation& c : store.views().conversations(agent.name))
        if (c.id == id) return c;
    return std::nullopt;
}

std::optional<QString> ChatPage::send(AgentStore& store, HubPaneState& state, const Agent& agent,
                                      const std::optional<Conversation>& chat, const QString& text)
{
    if (chat) {
        // A refused reply returns the reason, which tells the composer to keep the text.
        if (!store.requests().follow(*chat, text)) return ChatTexts::cannotContinue();
        return std::nullopt;
    }
    // The store hands the screenshot waiting for this agent to the run.
    store.requests().ask(agent, text);
    state.setSelection(std::nullopt);
    return std::nullopt;
}
