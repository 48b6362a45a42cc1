#pragma once
#include "hub/view/AgentEditor.h"
#include "hub/view/MeetingSetup.h"

#include <QPointer>
#include <QWidget>

class AgentStore;
class HubReadingPane;
class HubSidebarView;
class HubState;
class People;
class QAction;
class QToolButton;

// The hub window's content: the sidebar and the reading column side by side
// under a toolbar (fill the screen, the fleet chart switch). It marks what it
// shows read while its window is the active one, moves to a new assistant chat
// when a screenshot waits for one, and hands the sheets the state asks for on.
class HubView : public QWidget {
    Q_OBJECT
public:
    HubView(AgentStore& store, HubState& state, People& people, QWidget* parent = nullptr);

    HubSidebarView* sidebar() const { return m_sidebar; }
    HubReadingPane* reading() const { return m_reading; }
    QToolButton* chartButton() const { return m_chart; }
    QAction* chartAction() const { return m_chartAction; }

    static QString chartHelp();
    // Marks the shown chat's or mission's runs read, only while this view's
    // window is the application's active window and the application is active.
    void markSeenIfShown();
    // Applies the agent editor's result to the saved mission or the draft.
    void commit(const AgentEditTarget& target, const std::optional<MissionDraft::Satellite>& result);
    // Whether the agent editor treats the target's mission as a team.
    bool isTeam(const AgentEditTarget& target) const;
    AgentEditor* agentEditor() const { return m_editor; }
    MeetingSetup* meetingSetup() const { return m_meeting; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followState();
    void fitLeast();
    void showAgentEditor(const AgentEditTarget& target);
    void showMeetingSetup(const MeetingInvite& invite);

    AgentStore& m_store;
    HubState& m_state;
    People& m_people;
    QPointer<AgentEditor> m_editor;
    QPointer<MeetingSetup> m_meeting;
    HubSidebarView* m_sidebar;
    HubReadingPane* m_reading;
    QToolButton* m_chart = nullptr;
    QAction* m_chartAction = nullptr;
};
