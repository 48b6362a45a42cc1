#include "teamchat/TeamChatState.h"

#include "base/Owner.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "teamchat/TeamChatSettings.h"

namespace {

QStringList sorted(const QSet<QString>& keys)
{
    QStringList list(keys.cbegin(), keys.cend());
    list.sort();
    return list;
}

QSet<QString> setOf(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

}  // namespace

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

TeamChatState::TeamChatState(Defaults* defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    Defaults& d = this->defaults();
    m_pins = d.get(TeamChatSettings::pins);
    m_muted = setOf(d.get(TeamChatSettings::muted));
    m_archived = setOf(d.get(TeamChatSettings::archived));
    m_listStyle = TeamListStyles::from(d.get(TeamChatSettings::listStyle)).value_or(TeamListStyle::messages);
    m_collapsed = setOf(d.get(TeamChatSettings::collapsed));
    m_reactionStyle = TeamReactionStyles::from(d.get(TeamChatSettings::reactionStyle)).value_or(TeamReactionStyle::slack);
}

void TeamChatState::emitChange(void (TeamChatState::*signal)())
{
    Q_EMIT(this->*signal)();
    if (signal != &TeamChatState::typedChanged) Q_EMIT changed();
}

void TeamChatState::enqueue(const ChatID& chat, const TeamQueued& message)
{
    m_queued[chat].append(message);
    emitChange(&TeamChatState::queueChanged);
}

Defaults& TeamChatState::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

void TeamChatState::setSentAt(const ChatID& chat, const QDateTime& when)
{
    m_sentAt.insert(chat, when);
    m_sentRun.remove(chat);
    m_sendWindows.remove(chat);
    if (when.msecsTo(Time::now()) < sendWindowMs) timeSendWindow(chat);
    emitChange(&TeamChatState::queueChanged);  // the chat is busy for a while
}

void TeamChatState::timeSendWindow(const ChatID& chat)
{
    const auto sent = m_sentAt.constFind(chat);
    if (sent == m_sentAt.cend()) return;
    const qint64 left = sendWindowMs - sent->msecsTo(Time::now());
    if (left > 0) {
        // A coarse timer may come a little early: it is set again for what is left.
        m_sendWindows.insert(chat, std::shared_ptr<QObject>(m_schedule(int(left), [this, chat] { timeSendWindow(chat); })));
        return;
    }
    m_sendWindows.remove(chat);
    Q_EMIT sendWindowEnded(chat);
}

// --- persisted values: written at every assignment, equal or not -----------------------

void TeamChatState::setPins(const QStringList& pins)
{
    assign(m_pins, pins, &TeamChatState::lookChanged);
    defaults().set(TeamChatSettings::pins, m_pins);
}

void TeamChatState::setMuted(const QSet<QString>& keys)
{
    assign(m_muted, keys, &TeamChatState::lookChanged);
    defaults().set(TeamChatSettings::muted, sorted(m_muted));
}

void TeamChatState::setArchivedChats(const QSet<QString>& keys)
{
    assign(m_archived, keys, &TeamChatState::lookChanged);
    defaults().set(TeamChatSettings::archived, sorted(m_archived));
}

void TeamChatState::setListStyle(TeamListStyle style)
{
    assign(m_listStyle, style, &TeamChatState::lookChanged);
    defaults().set(TeamChatSettings::listStyle, TeamListStyles::text(style));
}

void TeamChatState::setCollapsed(const QSet<QString>& titles)
{
    assign(m_collapsed, titles, &TeamChatState::lookChanged);
    defaults().set(TeamChatSettings::collapsed, sorted(m_collapsed));
}

void TeamChatState::setSelected(const std::optional<ChatID>& chat)
{
    assign(m_selected, chat, &TeamChatState::selectionChanged);
    // Clearing the selection keeps the last chat for the next start.
    if (chat) defaults().set(TeamChatSettings::selected, chat->key());
}

void TeamChatState::setReactionStyle(TeamReactionStyle style)
{
    assign(m_reactionStyle, style, &TeamChatState::lookChanged);
    defaults().set(TeamChatSettings::reactionStyle, TeamReactionStyles::text(style));
}

// --- the pane rule and the operations ---------------------------------------------------

void TeamChatState::setPane(Pane pane)
{
    const Pane before = m_pane;
    if ((before == Pane::profile) != (pane == Pane::profile)) setChatInset(pane == Pane::profile ? profileInset : 0);
    if (pane != Pane::profile) setCard(std::nullopt);
    assign(m_pane, pane, &TeamChatState::selectionChanged);
}

void TeamChatState::open(const ChatID& chat)
{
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
    setPicks({});
    setPickSearch({});
    setGroupTopic({});
    setGroupError(std::nullopt);
    setCreating(false);
    setNewMessage({});
    setChipPicked(std::nullopt);
    setTab(Tab::chats);
    setPane(Pane::addMembers);
}

void TeamChatState::toggle(KeySet set, const ChatID& chat)
{
    QSet<QString> keys = set == KeySet::muted ? m_muted : m_archived;
    const QString key = chat.key();
    if (!keys.remove(key)) keys.insert(key);
    if (set == KeySet::muted) setMuted(keys);
    else setArchivedChats(keys);
}

void TeamChatState::togglePin(const ChatID& chat)
{
    QStringList pins = m_pins;
    const QString key = chat.key();
    if (isPinned(chat)) pins.removeAll(key);
    else pins.append(key);
    setPins(pins);
}

bool TeamChatState::isPinned(const ChatID& chat) const
{
    return m_pins.contains(chat.key());
}

QString TeamChatState::draft(const ChatID& chat) const
{
    return m_drafts.value(chat);
}

void TeamChatState::setDraft(const ChatID& chat, const QString& text)
{
    const auto it = m_drafts.constFind(chat);
    if (it != m_drafts.cend() && *it == text) return;
    m_drafts.insert(chat, text);
    Q_EMIT typedChanged();
}

bool TeamChatState::sidebarHidden() const
{
    return m_pane == Pane::profile && m_windowWidth < sidebarWidth;
}

void TeamChatState::setShown(const ChatID& chat, int lines)
{
    const auto it = m_shown.constFind(chat);
    if (it != m_shown.cend() && *it == lines) return;
    m_shown.insert(chat, lines);
    emitChange(&TeamChatState::queueChanged);
}

void TeamChatState::setQueued(const ChatID& chat, const QList<TeamQueued>& messages)
{
    if (m_queued.value(chat) == messages && (m_queued.contains(chat) || messages.isEmpty())) return;
    if (messages.isEmpty()) m_queued.remove(chat);
    else m_queued.insert(chat, messages);
    emitChange(&TeamChatState::queueChanged);
}

void TeamChatState::setNotStarted(const ChatID& chat, bool failed)
{
    if (m_notStarted.contains(chat) == failed) return;
    if (failed) m_notStarted.insert(chat);
    else m_notStarted.remove(chat);
    emitChange(&TeamChatState::queueChanged);
}

void TeamChatState::setQuote(const ChatID& chat, const std::optional<TeamQuote>& quote)
{
    const auto it = m_quote.constFind(chat);
    const std::optional<TeamQuote> before = it == m_quote.cend() ? std::nullopt : std::optional<TeamQuote>(*it);
    if (before == quote) return;
    if (quote) m_quote.insert(chat, *quote);
    else m_quote.remove(chat);
    Q_EMIT typedChanged();
}
