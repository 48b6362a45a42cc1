#pragma once
#include "agents/Conversation.h"
#include "teamchat/TeamAvatar.h"
#include "teamchat/TeamContact.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// A one-to-one or group chat derived from the runs of direct messages. The n-th
// member speaks in the n-th conversation; a roster member who has not spoken
// yet has a conversation "pending-<group>-<member>" without runs.
struct DirectChat {
    QString id;  // the conversation id, or the group id ("group-" + 8 hex digits)
    QList<TeamContact> members;
    QList<Conversation> convs;

    // The group's name file, else the members' names ("Ann, Bo & Cy").
    QString title() const;
    TeamAvatar avatar() const;
    // Every run of every conversation, in run order.
    QList<Run> turns() const;
    // The folder of the chat's earliest first run: where the group's name, icon
    // and colour files live. None while no conversation has a run.
    std::optional<QString> home() const;
    std::optional<QString> icon() const;
    std::optional<QColor> color() const;
    // Some conversation's last turn is still working.
    bool working() const;

    bool operator==(const DirectChat&) const = default;
};
