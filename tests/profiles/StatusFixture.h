#pragma once
#include "teamchat/ChatData.h"

#include <QDateTime>
#include <QJsonObject>

namespace StatusFixture {

inline QDateTime local(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Three missions: one paused, one away until 20 March 2026, one with no status.
inline void pausedAwayIdle(ChatData& data)
{
    data.mission("mission-paused", QJsonObject{{"title", "Paused"}}).agentFile("mission-paused", "done", "paused\n");
    data.mission("mission-away", QJsonObject{{"title", "Away"}})
        .agentFile("mission-away", "done", "vacation until 2026-03-20T00:00:00\n");
    data.mission("mission-idle", QJsonObject{{"title", "Idle"}});
}

}  // namespace StatusFixture
