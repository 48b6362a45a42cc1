#pragma once
#include "teamchat/TeamContact.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class LiveSession;

// A group call's state: each member's engine session and home, and the round
// from one turn of the user to the next (who is queued, who spoke, who was
// offered the open floor).
struct GroupCall {
    QString gid;
    QList<TeamContact> members;
    QHash<QString, std::shared_ptr<LiveSession>> sessions;
    QHash<QString, QString> homes;
    QSet<QString> fresh;   // began a new engine conversation; first finished turn not marked yet
    QStringList queue;
    std::optional<QString> current;
    QString round;
    QString text;
    int handoffs = 0;
    QSet<QString> spoke;
    QSet<QString> offered;
    std::optional<QString> offering;
    bool inRound = false;

    static GroupCall make(const QString& gid, const QList<TeamContact>& members)
    {
        GroupCall g;
        g.gid = gid;
        g.members = members;
        return g;
    }
};
