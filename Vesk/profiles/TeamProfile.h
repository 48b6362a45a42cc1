#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/thread/TeamWho.h"

#include <QList>
#include <QString>
#include <QStringList>

class AgentStore;

// The chat profile pane's words: the information rows under a chat's header and
// the names of its tabs.
namespace TeamProfile {

// One row: the text shown, its small caption, and whether it is offered for copying.
struct InfoRow {
    QString value;
    QString label;
    bool copy = false;
    bool operator==(const InfoRow&) const = default;
};

// About, memory or kind, schedule, model, started, so far and files for the agent
// behind the chat; about and called (or started) for its conversation. A chat with
// neither has no rows. Reads the memory file (cached) and the mission file's date.
QList<InfoRow> infoRows(const ChatID& chat, const TeamWho& who, const AgentStore& store);
// Members, Reports (missions), Links, and People for a mission with satellites.
QStringList tabNames(const ChatID& chat, const TeamWho& who);
// "1 report", "2 reports": a count of reports in words.
QString reportCount(qint64 count);
// The path with a leading home folder written as "~".
QString homeAbbreviated(const QString& path);

}  // namespace TeamProfile
