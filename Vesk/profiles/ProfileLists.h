// profiles/: team chat's panes beside the thread, as data: the profile and its tabs,
// agent cards, adding members and naming a group, the group-name and status sheets,
// the org chart's layout, and the Chats and Support settings panes.

#pragma once
#include "profiles/OrgNode.h"
#include "teamchat/ChatID.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamLine.h"
#include "teamchat/thread/TeamWho.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class AgentStore;
class People;
class TeamChatState;

// The tab block under a chat's profile, as data: which tab shows, who is in the
// chat, its reports, its links and the org chart's nodes. Built when the store or
// the window's state changes; the files behind the rows are read through the
// run readers' stamp caches, never while painting.
namespace ProfileLists {

// The tab the user picked last when this chat has it, else the chat's first tab.
// The fallback is not remembered, so a pick comes back in the next chat that has it.
std::optional<QString> visibleTab(const QStringList& names, const QString& picked);

struct MemberRow {
    TeamAvatar avatar;
    QString name;
    QString detail;
    std::optional<QString> badge;
    std::optional<ChatID> open;   // a chat whose profile the row opens
    std::optional<QString> card;  // a contact whose card the row opens
    bool operator==(const MemberRow&) const = default;
};

MemberRow you();
QList<MemberRow> members(const ChatID& chat, const TeamWho& who, const AgentStore& store, const People& people);
// A card first, else the other chat's profile, else nothing.
void tap(const MemberRow& row, TeamChatState& state);

struct ReportRow {
    QString symbol;               // by the rating
    QString preview;              // the reply's TL;DR when done, else the status word
    std::optional<QString> date;  // abbreviated date with a short time
    QString id;                   // the run folder
    bool operator==(const ReportRow&) const = default;
};
// At most the newest 100 reports of the thread, oldest first.
QList<ReportRow> reports(const QList<TeamLine>& lines);

struct LinkRow {
    QString letter;  // the host's first character, "?" without a host
    QString title;   // the host without "www.", else the full link
    QString full;
    std::optional<QString> time;
    QUrl url;
    bool operator==(const LinkRow&) const = default;
};
LinkRow linkRow(const MembersLinks::Link& link);
QList<LinkRow> links(const QList<TeamLine>& lines);

// The org chart of a mission with satellites: the lead's chain and the team.
struct Chart {
    QList<OrgNode> chain;
    QList<OrgNode> team;
};
std::optional<Chart> orgChart(const TeamWho& who, const People& people);

}  // namespace ProfileLists
