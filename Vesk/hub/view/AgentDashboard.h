#pragma once
#include "hub/AgentPage.h"
#include "hub/ToolboxModel.h"

#include <QWidget>

class AgentStore;
class TeamAvatarView;
class HubCard;
class HubState;
class QHBoxLayout;
class QLabel;

// The hub's page for one member of the user's team: who it is with its quick
// actions, then Brain, Job, Tools, Usage, Memory and Instructions, and its
// latest work. It owns its toolbox and loads the tools each time it is shown.
class AgentDashboard : public QWidget {
    Q_OBJECT
public:
    AgentDashboard(const TeamContact& contact, AgentStore& store, HubState& state, QWidget* parent = nullptr);

    const AgentPage& page() const { return m_page; }
    ToolboxModel& toolbox() { return m_toolbox; }
    void trigger(AgentPage::Action action);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fillTools();
    void fillWork();

    AgentStore& m_store;
    HubState& m_state;
    AgentPage m_page;
    ToolboxModel m_toolbox;

    TeamAvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_subtitle = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    HubCard* m_brain = nullptr;
    HubCard* m_job = nullptr;
    HubCard* m_tools = nullptr;
    HubCard* m_usage = nullptr;
    HubCard* m_memory = nullptr;
    HubCard* m_instructions = nullptr;
    HubCard* m_work = nullptr;
    QLabel* m_memoryText = nullptr;
    QLabel* m_instructionsText = nullptr;

    // What was drawn last, so an unchanged refresh redraws nothing.
    QList<AgentPage::Button> m_shownButtons;
    AgentPage::Rows m_shownBrain, m_shownJob, m_shownUsage;
    QList<ToolboxTool> m_shownTools;
    QString m_shownToolsNote = QStringLiteral("-");
    QList<AgentPage::WorkLine> m_shownWork;
    bool m_workDrawn = false;
};
