#pragma once
#include "agents/Agent.h"
#include "agents/Run.h"
#include "app/Mentions.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class AgentStore;

// Who is in a chat, whose names to highlight, whom a message addresses, and
// the web links of a chat's replies.
namespace MembersLinks {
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
}  // namespace MembersLinks
