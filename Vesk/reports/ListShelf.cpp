/*
 * Filters archived conversations out of a list, words the switch that shows them, and builds and
 * carries out a card's menu. Whether a conversation is archived is asked of ChatShelf for the
 * given `now`, so shown() and switchText() agree when given the same time.
 */
#include "reports/ListShelf.h"

#include "agents/AgentStore.h"
#include "reports/ChatShelf.h"
#include "hubstate/HubPaneState.h"

namespace ListShelf {

QList<Conversation> shown(const QList<Conversation>& chats, bool withArchived, const QDateTime& now)
{
    if (withArchived) return chats;
    QList<Conversation> out;
    for (const Conversation& c : chats)
        if (!ChatShelf::isArchived(c, now)) out << c;
    return out;
}

// Pass the unfiltered list: after shown() has dropped the archived ones the count would be 0 and
// the switch would vanish.
std::optional<QString> switchText(const QList<Conversation>& chats, const QDateTime& now)
{
    qsizetype count = 0;
    for (const Conversation& c : chats)
        if (ChatShelf::isArchived(c, now)) ++count;
    if (count == 0) return std::nullopt;
    return QStringLiteral("Archived (%1)").arg(count);
}

QList<Item> menu(bool archived)
{
    return {archived ? Item{Command::unarchive, QStringLiteral("Unarchive")} : Item{Command::archive, QStringLiteral("Archive")},
            Item{Command::divider, {}},
            Item{Command::trash, QStringLiteral("Move to Trash"), true}};
}

void perform(Command command, const Conversation& chat, AgentStore& store, HubPaneState& state)
{
    switch (command) {
    case Command::archive:
    case Command::unarchive:
        ChatShelf::set(chat, command == Command::archive);
        // Raised after the mark is set, so lists that redraw on the tick read the new state.
        state.raiseTick();
        return;
    case Command::trash: store.operations().deleteConversation(chat); return;
    case Command::divider: return;
    }
}

}  // namespace ListShelf
