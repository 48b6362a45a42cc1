#pragma once
#include "profiles/AddMembers.h"

#include <QHash>
#include <QWidget>

class AgentStore;
class FlowChips;
class QAbstractButton;
class QLabel;
class ProblemLine;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class TeamChatState;

// The new-chat pane: the "To:" line of chips and search, the list of everyone
// the user can talk to, and the first message. It keeps nothing of its own:
// what it edits lives in the team chat state, what it lists comes from the store.
// While it shows, one key monitor on the application makes Backspace in the
// empty search field select, then remove, the last chip.
class TeamAddMembers : public QWidget {
    Q_OBJECT
public:
    TeamAddMembers(AgentStore& store, TeamChatState& state, QWidget* parent = nullptr);
    ~TeamAddMembers() override;

    // What was shown at the last refresh.
    const AddMembers::Listing& listing() const { return m_listing; }
    FlowChips* chips() const { return m_chips; }
    QPlainTextEdit* message() const { return m_message; }
    QAbstractButton* sendButton() const { return m_send; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* meetingButton() const { return m_meeting; }
    ProblemLine* problem() const { return m_error; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    // The rows in their order on screen: ids of contacts, "#<mission>" for a
    // heading, "#people" for the people's heading.
    QStringList shownRows() const;
    QAbstractButton* row(const QString& id) const;

    void send();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Who can be picked, read from the store and the missions' folders when the
    // store changes and whenever the pane shows, not at each keystroke.
    void readPeople();
    void refresh();
    QWidget* rowFor(const TeamContact& contact, bool indent);
    QWidget* headingFor(const Agent& mission);
    void removeMonitor();

    AgentStore& m_store;
    TeamChatState& m_state;
    AddMembers::Listing m_listing;
    QList<TeamContact> m_contacts;
    QList<Agent> m_missions;  // unarchived, by title
    FlowChips* m_chips;
    QAbstractButton* m_cancel;
    QAbstractButton* m_meeting = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QHash<QString, QWidget*> m_kept;  // rows and headings by key
    QLabel* m_peopleHeading;
    QLabel* m_noMatch;
    ProblemLine* m_error;
    QPlainTextEdit* m_message;
    QAbstractButton* m_send;
    bool m_updating = false;
};
