#pragma once
#include "agents/Conversation.h"
#include "platform/SettingKey.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;
class HubPaneState;

// What the briefs, meeting-room and channel lists share: whether archived
// conversations show (one setting for all of them, so the choice carries over),
// the "Archived (n)" switch, and the menu of a card or row.
namespace ListShelf {

inline const SettingKey<bool> showArchived{"reports.showArchived", false};

// `chats` itself when archived ones show, else without them; order kept.
QList<Conversation> shown(const QList<Conversation>& chats, bool withArchived, const QDateTime& now);
// "Archived (n)", counted over all of `chats`; nothing when none is archived.
std::optional<QString> switchText(const QList<Conversation>& chats, const QDateTime& now);

enum class Command { archive, unarchive, divider, trash };

struct Item {
    Command command = Command::divider;
    QString title;
    bool destructive = false;
    bool operator==(const Item&) const = default;
};

// "Unarchive" or "Archive", a divider, "Move to Trash".
QList<Item> menu(bool archived);
// Archive marks go through the chat shelf and bump the hub's tick so every list
// redraws; the Trash goes through the store, which leaves working runs alone.
void perform(Command command, const Conversation& chat, AgentStore& store, HubPaneState& state);

}  // namespace ListShelf
