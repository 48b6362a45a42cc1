#pragma once
#include <QString>
#include <QUuid>

// A call for a meeting: each one is a new sheet, with a team picked in advance
// (a mission's circle) or none ("").
struct MeetingInvite {
    QUuid id;
    QString team;

    static MeetingInvite make(const QString& team) { return {QUuid::createUuid(), team}; }
    bool operator==(const MeetingInvite&) const = default;
};
