#pragma once
#include "agents/Agent.h"
#include "claudeapp/view/DockTileButton.h"

// One agent's tile in the dock: its icon and name, its status mark, and a click
// that opens it.
class AgentButton : public DockTileButton {
    Q_OBJECT
public:
    AgentButton(const Agent& agent, bool working, int unread, QWidget* parent = nullptr);
    void set(const Agent& agent, bool working, int unread);
    const Agent& agent() const { return m_agent; }

private:
    void refresh();
    Agent m_agent;
    bool m_working;
    int m_unread;
};
