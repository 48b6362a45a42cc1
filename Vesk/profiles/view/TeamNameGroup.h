#pragma once
#include <QWidget>

class AgentStore;
class PillButton;
class ProblemLine;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TeamChatState;

// The new-group pane: the invited agents under the assistant in the chair, what
// the meeting is about, and "Create", which starts one engine run of `board`.
// It keeps nothing of its own; the picks, the agenda and the problem text live
// in the team chat state.
class TeamNameGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 640;

    TeamNameGroup(AgentStore& store, TeamChatState& state, QWidget* parent = nullptr);

    PillButton* createButton() const { return m_create; }
    QAbstractButton* backButton() const { return m_back; }
    QLineEdit* agenda() const { return m_agenda; }
    QLabel* heading() const { return m_heading; }
    ProblemLine* problem() const { return m_error; }
    // The member rows shown, chair first, as "title | detail".
    QStringList shownRows() const;

private:
    void refresh();

    AgentStore& m_store;
    TeamChatState& m_state;
    QAbstractButton* m_back;
    PillButton* m_create;
    QLineEdit* m_agenda;
    QLabel* m_caption;
    ProblemLine* m_error;
    QLabel* m_heading;
    QWidget* m_membersCard;
    QVBoxLayout* m_members;
    bool m_updating = false;
};
