#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Group chats' roster files: "<data>/groups/<group id>.json" holds the members'
// contact ids in the group's order.
namespace GroupRoster {
QString dir();  // <data>/groups
// Nothing when the file is missing, unreadable, not an object with a list of
// texts under "members", or when the id would name a file outside the folder.
std::optional<QStringList> roster(const QString& groupID);
// Written once, when the group is made. Answers whether the file was written, so
// a caller can tell a group whose order was kept from one that lost it.
bool saveRoster(const QString& groupID, const QStringList& members);
}  // namespace GroupRoster
