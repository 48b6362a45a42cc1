#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"

#include <QDateTime>
#include <QString>
#include <optional>

class AgentStore;

// The header of one chat: its title, avatar and subtitle, whether an agent of it
// is at work, the agent behind it and, for meetings and direct chats, their
// conversation. Derived afresh from the chat and the store whenever a view needs
// it; never kept.
struct TeamWho {
    QString title;
    TeamAvatar avatar;
    QString subtitle;
    bool working = false;
    std::optional<Agent> agent;
    std::optional<Conversation> meeting;

    static TeamWho of(const ChatID& chat, const AgentStore& store);

    // When the mission's schedule next runs it: FleetModel::nextRun.
    static std::optional<QDateTime> nextRun(const Agent& agent, const AgentStore& store);
    // "Next run " + day word + time + " · " + base, the day counted from today.
    static QString nextRunText(const QDateTime& date, const QString& base);
    // "<n> agent" or "<n> agents".
    static QString agents(qsizetype n);

    bool operator==(const TeamWho&) const = default;
};
