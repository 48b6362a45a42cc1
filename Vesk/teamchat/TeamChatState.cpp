/*
 * Changes the window's selection and unsent composer content through setters that emit their
 * group's signal when the stored value differs. Signals go out inside each setter, so an operation
 * such as open(), which calls several, can emit more than once and a directly connected slot can
 * run between its steps. Only the selected chat is written to the settings here.
 */
#include "teamchat/TeamChatState.h"

#include "base/Owner.h"
#include "platform/Defaults.h"
#include "teamchat/TeamChatSettings.h"

const QList<TeamChatState::Tab>& TeamChatState::tabs()
{
    static const QList<Tab> all{Tab::team, Tab::calls, Tab::chats, Tab::settings};
    return all;
}

QString TeamChatState::tabText(Tab tab)
{
    switch (tab) {
    case Tab::team: return QStringLiteral("team");
    case Tab::calls: return QStringLiteral("calls");
    case Tab::chats: return QStringLiteral("chats");
    case Tab::settings: return QStringLiteral("settings");
    }
    return {};
}

TeamChatState& TeamChatState::shared()
{
    return Owner::current().get<TeamChatState>([] { return new TeamChatState(); });
}

TeamChatState::TeamChatState(Defaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_look(defaults)
{
}

Defaults& TeamChatState::defaults() const
{
    // Resolved at each call: a state made without Defaults, as shared() makes it, falls back to
    // the shared one.
    return m_defaults ? *m_defaults : Defaults::shared();
}

void TeamChatState::setSelected(const std::optional<ChatID>& chat)
{
    // Choosing the same chat again emits nothing but still writes the setting below.
    assign(m_selected, chat, &TeamChatState::selectionChanged);
    // Clearing the selection keeps the last chat for the next start.
    if (chat) defaults().set(TeamChatSettings::selected, chat->key());
}

// --- the pane rule and the operations ---------------------------------------------------

void TeamChatState::setPane(Pane pane)
{
    const Pane before = m_pane;
    // Only entering or leaving the profile touches the inset: thread to profile sets 341, profile
    // to thread sets 0, thread to addMembers leaves it alone.
    if ((before == Pane::profile) != (pane == Pane::profile)) m_look.setChatInset(pane == Pane::profile ? profileInset : 0);
    if (pane != Pane::profile) setCard(std::nullopt);
    assign(m_pane, pane, &TeamChatState::selectionChanged);
}

void TeamChatState::open(const ChatID& chat)
{
    // Drafts and quotes are keyed by chat and can stay; these three are single values that would
    // otherwise carry over to the next chat.
    if (m_selected != chat) {
        setAttachment(std::nullopt);
        setEmojiOpen(false);
        setCard(std::nullopt);
    }
    setSelected(chat);
    // An open profile stays open and shows the newly selected chat.
    if (m_pane != Pane::profile) setPane(Pane::thread);
    setTab(Tab::chats);
}

void TeamChatState::newChat()
{
    // Emptied before the pane changes, so a view reacting to the signal finds no old fields.
    m_form.reset();
    setTab(Tab::chats);
    setPane(Pane::addMembers);
}

QString TeamChatState::draft(const ChatID& chat) const
{
    return m_drafts.value(chat);
}

void TeamChatState::setDraft(const ChatID& chat, const QString& text)
{
    const auto it = m_drafts.constFind(chat);
    // A missing entry differs even from empty text: the first setDraft(chat, "") stores it and
    // emits, the second returns here.
    if (it != m_drafts.cend() && *it == text) return;
    m_drafts.insert(chat, text);
    Q_EMIT typedChanged();
}

bool TeamChatState::sidebarHidden() const
{
    return m_pane == Pane::profile && m_look.windowWidth() < sidebarWidth;
}

void TeamChatState::setQuote(const ChatID& chat, const std::optional<TeamQuote>& quote)
{
    const auto it = m_quote.constFind(chat);
    const std::optional<TeamQuote> before = it == m_quote.cend() ? std::nullopt : std::optional<TeamQuote>(*it);
    // No quote means no entry, so clearing a chat that has none ends here without a signal.
    if (before == quote) return;
    if (quote) m_quote.insert(chat, *quote);
    else m_quote.remove(chat);
    Q_EMIT typedChanged();
}
