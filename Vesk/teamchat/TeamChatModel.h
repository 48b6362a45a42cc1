// teamchat/: team chat, derived from the store's runs and the people roster: chats,
// threads, the list, sending and queueing, group rounds, reactions, the composer
// without widgets. The window and its parts are in view/; the panes beside the thread
// and the call's views come from higher areas by registration.

#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Mission.h"
#include "agents/Person.h"
#include "agents/Run.h"
#include "app/Mentions.h"
#include "teamchat/ChatID.h"
#include "teamchat/DirectChat.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamContact.h"
#include "teamchat/TeamChatSummary.h"
#include "teamchat/TeamLine.h"
#include "teamchat/TeamQuote.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class AgentStore;
class TeamChatCaches;
class TeamChatState;

// Team chat keeps no store of its own: contacts, chats, threads, list rows and
// context texts are derived here from the agent store's published runs and the
// people roster. Main thread only; what is kept between calls lives in caches().
namespace TeamChatModel {

// Threads, the chat list, faces and mention names kept between calls.
TeamChatCaches& caches();

// --- contacts and seats ------------------------------------------------------------------
QList<TeamContact> contacts(const AgentStore& store);
std::optional<TeamContact> contact(const QString& id, const AgentStore& store);
std::optional<TeamContact> memberContact(const QString& id, const AgentStore& store);
// The other party of a direct-message conversation, by its first run's `dm` file.
std::optional<TeamContact> dmWith(const Conversation& conversation, const AgentStore& store);
QString seatName(const std::optional<Mission>& mission);
// The names of a mission's team members, in the record's order.
QStringList satelliteNames(const Mission& mission);
QString via(const QString& channel);
// The mission agents sorted by title (case-insensitive, in the user's language).
QList<Agent> missions(const AgentStore& store);

// --- direct chats, the assistant's conversations, meetings ----------------------------
QList<Conversation> directMessages(const AgentStore& store);
QList<DirectChat> directChats(const AgentStore& store);
std::optional<DirectChat> directChat(const QString& id, const AgentStore& store);
// Opens the person's newest one-to-one chat, else a new chat with the person picked.
void messagePerson(TeamChatState& state, const AgentStore& store, const QString& personId);
QList<Conversation> mirelConversations(const AgentStore& store);
QList<Conversation> meetings(const AgentStore& store);
// The mission's own report runs, newest first: its pulls without a `satellite` file.
QList<Run> reports(const AgentStore& store, const Agent& mission);
// The trimmed text of a small file; nothing when it cannot be read.
std::optional<QString> file(const QString& folder, const QString& name);
// The runs of a group chat grouped by the user's message they answered.
QList<QList<Run>> rounds(const DirectChat& chat);

// --- mentions, members, links ------------------------------------------------------------
struct Member {
    QString name;
    TeamAvatar avatar;
    QString about;
    bool operator==(const Member&) const = default;
};
struct Link {
    QUrl url;
    std::optional<QDateTime> date;
    bool operator==(const Link&) const = default;
};
QList<Member> members(const ChatID& chat, const AgentStore& store);
Mentions::Names mentions(const ChatID& chat, const AgentStore& store);
std::optional<QString> mention(const QString& text, const Agent& mission);
std::optional<QString> dmCard(const ChatID& chat, const AgentStore& store);
QList<Link> linksIn(const QList<Run>& replies);

// --- threads ---------------------------------------------------------------------------------
// The chat's lines, rebuilt only when the runs behind them (or the mission, or
// the assistant's name) changed since the last call for that chat.
QList<TeamLine> thread(const ChatID& chat, const AgentStore& store);
// The runs of the replies, in line order.
QList<Run> runs(const QList<TeamLine>& lines);
QList<Link> links(const QList<TeamLine>& lines);
struct Quoted {
    struct Quote {
        QString header;  // "Replying to Ann"
        QString text;    // the quoted lines joined with spaces
        bool operator==(const Quote&) const = default;
    };
    std::optional<Quote> quote;
    QString rest;
    bool operator==(const Quoted&) const = default;
};
Quoted splitQuote(const QString& text);
QString quoted(const TeamQuote& quote, const QString& text);
// The engine's error text of a failed run, from the end of its event log.
std::optional<QString> failure(const Run& run);
struct Attendee {
    QString title;
    QString seat;
    bool operator==(const Attendee&) const = default;
};
QList<Attendee> attendees(const Conversation& meeting);
QString meetingTitle(const Conversation& meeting);
// "Today", "Yesterday", a weekday within the week, else day and month (and the
// year when it is not this year), in the user's language.
QString dayLabel(const QDateTime& date);
TeamAvatar avatar(const Agent& agent);

// --- the chat list --------------------------------------------------------------------
// The rows in display order (pinned first, then newest first), rebuilt only when
// the store's runs or agents, the pause states, the assistant's name or the
// window's pins, mutes and archive marks changed.
QList<TeamChatSummary> summaries(const AgentStore& store);  // with TeamChat::state()
QList<TeamChatSummary> summaries(const AgentStore& store, const TeamChatState& state);
// Unread replies over the rows that are neither muted nor archived.
int badgeCount(const AgentStore& store);
// Whether the chat still works on the user's last message, so a new one waits: the one
// place that says it, asked by the composer's submit, the send and the queue's flush.
bool busy(const ChatID& chat, const AgentStore& store, const TeamChatState& state);
// Today the clock time, within the week the abbreviated weekday, else day and abbreviated month.
QString listTime(const QDateTime& date);

// --- context texts ----------------------------------------------------------------------
QString dmContext(const TeamContact& contact, const AgentStore& store, const QList<TeamContact>& group = {});
QString personContext(const Person& person);
QString memberContext(const QString& seat, const Agent& mission, const AgentStore& store);
QString missionContext(const Agent& mission, const AgentStore& store);
std::optional<QString> groupNews(const DirectChat& chat, qsizetype member, const QString& round);
// A Markdown reply on one plain line: its TL;DR, else its first line that is no heading or rule.
QString plain(const QString& markdown);

}  // namespace TeamChatModel

namespace TeamChatModel {
// Set by the render mode's "advanced" scene: the chat detail pane shows its advanced card.
bool& renderAdvanced();
}  // namespace TeamChatModel
