/*
 * Feeds one agent's values to the tile it extends. Tint and symbol change only with the agent,
 * while caption, mark and tooltip go through refresh(), which also runs when the assistant's
 * stored name changes.
 */
#include "claudeapp/view/AgentButton.h"

#include "app/Navigation.h"
#include "app/Mirel.h"
#include "claudeapp/DockFaces.h"
#include "platform/Defaults.h"

AgentButton::AgentButton(const Agent& agent, bool working, int unread, QWidget* parent)
    : DockTileButton(agent.icon, DockFaces::agentTint(agent), parent), m_agent(agent), m_working(working), m_unread(unread)
{
    refresh();
    // Reads m_agent at the click, so after set() the tile opens the new agent.
    connect(this, &QAbstractButton::clicked, this, [this] { Navigation::shared().openAgentChat(m_agent.name); });
    // The assistant's tile carries its current name.
    Defaults::shared().watch(Mirel::nameKey, this, [this](const QString&) { refresh(); });
}

void AgentButton::set(const Agent& agent, bool working, int unread)
{
    m_agent = agent;
    m_working = working;
    m_unread = unread;
    setTint(DockFaces::agentTint(agent));
    setSymbol(agent.icon);
    refresh();
}

void AgentButton::refresh()
{
    setCaption(DockFaces::agentName(m_agent));
    setMark(m_working, m_unread);
    setToolTip(DockFaces::agentTip(m_agent, m_working, m_unread));
}
