#pragma once
#include "agents/Agent.h"
#include "reports/MissionChatPage.h"

#include <QWidget>

class AgentStore;
class Composer;
class HubPaneState;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class Transcript;
class Voice;

// The chat about a mission beside its runs: "Chat about <title>" with "New",
// the newest conversation's transcript or the invitation, and the composer
// bound to the hub's mission message. It keeps nothing of its own: the
// conversation comes from the store, the new-chat choice and the text from the
// hub state.
class MissionChat : public QWidget {
    Q_OBJECT
public:
    MissionChat(const Agent& agent, AgentStore& store, HubPaneState& state, Voice& voice, QWidget* parent = nullptr);
    MissionChat(const Agent& agent, AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);

    const MissionChatPage& page() const { return m_page; }

    // --- parts, for tests ---
    QLabel* headerLabel() const { return m_title; }
    QAbstractButton* newButton() const { return m_new; }
    Transcript* transcript() const { return m_transcript; }
    QLabel* invitation() const { return m_invitation; }
    Composer* composer() const { return m_composer; }

private:
    void refresh();

    Agent m_agent;
    AgentStore& m_store;
    HubPaneState& m_state;
    MissionChatPage m_page;
    bool m_drawn = false;

    QLabel* m_title;
    QAbstractButton* m_new;
    QVBoxLayout* m_body;
    Transcript* m_transcript = nullptr;
    QLabel* m_invitation;
    Composer* m_composer;
};
