/*
 * Holds the last derived chat rows and unread total. Signals from the store, the window state and
 * the roster all run the same update, which derives both again and compares them with what is
 * held.
 */
#include "teamchat/TeamChatList.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatModel.h"

TeamChatList& TeamChatList::shared()
{
    static TeamChatList* list = new TeamChatList(AgentStore::shared(), TeamChat::state(), People::shared());
    return *list;
}

TeamChatList::TeamChatList(AgentStore& store, TeamChatState& state, People& people, QObject* parent)
    : QObject(parent), m_store(store), m_state(state)
{
    // The braced list compiles only while these signals share one signature.
    for (auto signal : {&AgentStore::runsChanged, &AgentStore::agentsChanged, &AgentStore::allMissionsChanged,
                        &AgentStore::archivedChanged})
        connect(&store, signal, this, &TeamChatList::update);
    connect(&state, &TeamChatState::changed, this, &TeamChatList::update);
    connect(&people, &People::reloaded, this, &TeamChatList::update);
    update();
}

void TeamChatList::update()
{
    // The summaries keep their own cache: an unchanged key costs one comparison.
    const QList<TeamChatSummary> rows = TeamChatModel::summaries(m_store, m_state);
    int badge = 0;
    // Rows with 3 unread, 5 unread but muted, and 2 unread but archived give a badge of 3.
    for (const TeamChatSummary& row : rows)
        if (!row.muted && !row.archived) badge += row.unread;
    if (rows != m_rows) {
        // Stored before the signal, so a slot reads the new rows; badge() still gives the old
        // total there.
        m_rows = rows;
        Q_EMIT rowsChanged();
    }
    if (badge != m_badge) {
        m_badge = badge;
        Q_EMIT badgeChanged(badge);
    }
}
