#pragma once
#include "agents/Conversation.h"
#include "platform/SettingKey.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Which of the assistant's conversations count as archived: those archived by
// hand (chats.archived), else not those unarchived by hand (chats.kept), else
// those whose last turn started more than a week ago and is not working.
namespace ChatShelf {

inline const SettingKey<QStringList> archivedKey{"chats.archived", {}};
inline const SettingKey<QStringList> keptKey{"chats.kept", {}};

bool isArchived(const Conversation& chat, const QDateTime& now);
// Archiving by hand takes the id out of chats.kept; unarchiving puts it there,
// so the age rule leaves it alone from then on.
void set(const Conversation& chat, bool archived);
// The conversations that pass the hub's status filter: all for "all", the
// archived for "archived", the others for any other word.
QList<Conversation> filtered(const QList<Conversation>& chats, const QString& status, const QDateTime& now);

}  // namespace ChatShelf
