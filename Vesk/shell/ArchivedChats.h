#pragma once
#include <QStringList>

class AgentStore;

// Archived mission chats become archived missions: team chat keeps the keys of
// the chats the user archived ("mission:<agent name>" for a mission's chat).
namespace ArchivedChats {

// Archives every mission named by a "mission:" key whose folder has no "done"
// marker, and answers their names. The list itself stays as it is; the check of
// "done" makes later runs change nothing.
QStringList migrate(AgentStore& store, const QStringList& archivedKeys);
// The same with the shared store and the stored list.
void migrate();

}  // namespace ArchivedChats
