/*
 * Acts on a chat's waiting messages through the state's queue. Both menu actions go through
 * take(), which checks the chat and the index when the item is chosen, not when the menu is built,
 * and hands back what it removed.
 */
#include "teamchat/thread/QueuedLine.h"

#include "teamchat/TeamChatState.h"

namespace QueuedLine {
namespace {

// Removes the entry and gives it, or nothing when the queue has no such entry.
std::optional<TeamQueued> take(TeamChatState& state, const ChatID& chat, int index)
{
    if (!state.queue().queued().contains(chat)) return std::nullopt;
    QList<TeamQueued> queue = state.queue().queued().value(chat);
    if (index < 0 || index >= queue.size()) return std::nullopt;
    const TeamQueued entry = queue.takeAt(index);
    // value() gave a copy, so the shortened list has to be stored again or the entry would stay
    // queued.
    state.queue().setQueued(chat, queue);
    return entry;
}

}  // namespace

QString caption(const QString& who)
{
    return QStringLiteral("Sends when ") + who + QStringLiteral(" is done");
}

void edit(TeamChatState& state, const ChatID& chat, int index)
{
    if (const std::optional<TeamQueued> entry = take(state, chat, index)) state.setDraft(chat, entry->text);
}

void dontSend(TeamChatState& state, const ChatID& chat, int index)
{
    take(state, chat, index);
}

TeamMenu menu(TeamChatState& state, const ChatID& chat, int index)
{
    // The actions hold the state by reference, so it must outlive the menu.
    return {
        TeamMenuItem::action(QStringLiteral("Edit"), QStringLiteral("pencil"), [&state, chat, index] { edit(state, chat, index); }),
        TeamMenuItem::action(QStringLiteral("Don't Send"), QStringLiteral("xmark.circle"),
                             [&state, chat, index] { dontSend(state, chat, index); }),
    };
}

}  // namespace QueuedLine
