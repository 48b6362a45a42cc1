/*
 * Loads the window's look from the settings and carries each later change to both the member and
 * the settings. Setters first assign, which announces a real change, then write the setting; the
 * toggles build a changed copy and go through those setters. Changes to the clock style or the
 * assistant's name only raise a counter.
 */
#include "teamchat/TeamChatLook.h"

#include "app/Clock.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "teamchat/TeamChatSettings.h"

namespace {

QStringList sorted(const QSet<QString>& keys)
{
    // A QSet has no fixed order; sorting makes equal sets store as equal lists.
    QStringList list(keys.cbegin(), keys.cend());
    list.sort();
    return list;
}

QSet<QString> setOf(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

}  // namespace

TeamChatLook::TeamChatLook(Defaults* defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    Defaults& d = this->defaults();
    // Members are set directly while loading, so nothing is announced or written back.
    m_pins = d.get(TeamChatSettings::pins);
    m_muted = setOf(d.get(TeamChatSettings::muted));
    m_archived = setOf(d.get(TeamChatSettings::archived));
    // A stored text that names no known style falls back to messages.
    m_listStyle = TeamListStyles::from(d.get(TeamChatSettings::listStyle)).value_or(TeamListStyle::messages);
    m_collapsed = setOf(d.get(TeamChatSettings::collapsed));
    m_reactionStyle = TeamReactionStyles::from(d.get(TeamChatSettings::reactionStyle)).value_or(TeamReactionStyle::slack);
    // The new count always differs from the old, so each call counts as a change.
    const auto reword = [this] { assign(m_wordsTick, m_wordsTick + 1); };
    d.watch(Clock::styleKey, this, [reword](const QString&) { reword(); });
    d.watch(Mirel::nameKey, this, [reword](const QString&) { reword(); });
}

Defaults& TeamChatLook::defaults() const
{
    // The pointer is not owned: a Defaults passed in must outlive this object.
    return m_defaults ? *m_defaults : Defaults::shared();
}

void TeamChatLook::setPins(const QStringList& pins)
{
    assign(m_pins, pins);
    // Written from the member after `changed`, so if a directly connected slot sets the pins
    // again, its value is the one that stays stored.
    defaults().set(TeamChatSettings::pins, m_pins);
}

void TeamChatLook::setMuted(const QSet<QString>& keys)
{
    assign(m_muted, keys);
    defaults().set(TeamChatSettings::muted, sorted(m_muted));
}

void TeamChatLook::setArchivedChats(const QSet<QString>& keys)
{
    assign(m_archived, keys);
    defaults().set(TeamChatSettings::archived, sorted(m_archived));
}

void TeamChatLook::setListStyle(TeamListStyle style)
{
    assign(m_listStyle, style);
    defaults().set(TeamChatSettings::listStyle, TeamListStyles::text(style));
}

void TeamChatLook::setCollapsed(const QSet<QString>& titles)
{
    assign(m_collapsed, titles);
    defaults().set(TeamChatSettings::collapsed, sorted(m_collapsed));
}

void TeamChatLook::setReactionStyle(TeamReactionStyle style)
{
    assign(m_reactionStyle, style);
    defaults().set(TeamChatSettings::reactionStyle, TeamReactionStyles::text(style));
}

void TeamChatLook::toggle(KeySet set, const ChatID& chat)
{
    QSet<QString> keys = set == KeySet::muted ? m_muted : m_archived;
    const QString key = chat.key();
    // remove() tells whether the key was there: toggling a in {a, b} leaves {b}, and toggling it
    // again brings a back.
    if (!keys.remove(key)) keys.insert(key);
    if (set == KeySet::muted) setMuted(keys);
    else setArchivedChats(keys);
}

void TeamChatLook::togglePin(const ChatID& chat)
{
    QStringList pins = m_pins;
    const QString key = chat.key();
    // Removes every copy, should the stored list hold duplicates; a new pin goes last and the
    // others keep their order.
    if (isPinned(chat)) pins.removeAll(key);
    else pins.append(key);
    setPins(pins);
}

bool TeamChatLook::isPinned(const ChatID& chat) const
{
    return m_pins.contains(chat.key());
}
