#pragma once
#include "agents/Conversation.h"

#include <QWidget>

class AgentStore;
class HubPaneState;
class QMenu;

// A card or row of the briefs, meeting-room and channel lists: its
// conversation, drawn faded while archived, opening it in the hub, and the
// menu they share on a right-click.
class ListItem : public QWidget {
    Q_OBJECT
public:
    const Conversation& chat() const { return m_chat; }
    bool archived() const { return m_archived; }
    // Points the hub at the conversation.
    void open();
    // The menu a right-click shows, filled but not shown; it belongs to the item.
    QMenu* makeMenu();

protected:
    ListItem(AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);
    void setChat(const Conversation& chat, bool archived);
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AgentStore& m_store;
    HubPaneState& m_state;
    Conversation m_chat;
    bool m_archived = false;
};
