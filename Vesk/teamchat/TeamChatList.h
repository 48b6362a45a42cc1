#pragma once
#include "teamchat/TeamChatSummary.h"

#include <QList>
#include <QObject>

class AgentStore;
class People;
class TeamChatState;

// The chat list and the dock's badge, derived again whenever the store, the
// roster or the window's marks change (never while drawing). Emits only when
// the rows or the total really changed, so the idle refresh redraws nothing.
class TeamChatList : public QObject {
    Q_OBJECT
public:
    static TeamChatList& shared();
    TeamChatList(AgentStore& store, TeamChatState& state, People& people, QObject* parent = nullptr);

    const QList<TeamChatSummary>& rows() const { return m_rows; }
    int badge() const { return m_badge; }

    // Derives the rows and the badge now.
    void update();

Q_SIGNALS:
    void rowsChanged();
    void badgeChanged(int badge);

private:
    AgentStore& m_store;
    TeamChatState& m_state;
    QList<TeamChatSummary> m_rows;
    int m_badge = 0;
};
