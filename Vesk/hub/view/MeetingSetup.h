#pragma once
#include "reports/MeetingSetupModel.h"

#include <QDialog>
#include <QHash>
#include <functional>

class AgentStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

// The "Call a meeting" sheet: the agenda, who is in the room (leads by team,
// and their satellites), and Start. `opened` runs once the meeting has started
// and the sheet has closed; a meeting the store skips keeps the sheet open with
// a note saying so.
class MeetingSetup : public QDialog {
    Q_OBJECT
public:
    MeetingSetup(const MeetingInvite& invite, AgentStore& store, std::function<void()> opened, QWidget* parent = nullptr);

    MeetingSetupModel& model() { return m_model; }
    QPushButton* startButton() const { return m_start; }
    QTextEdit* agendaField() const { return m_agenda; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followStore();
    void followModel();
    void fitAgenda();
    void start();

    AgentStore& m_store;
    std::function<void()> m_opened;
    MeetingSetupModel m_model;
    QList<MeetingSetupModel::Team> m_shown;
    bool m_built = false;
    QHash<QString, QWidget*> m_rows;      // by pick key
    QHash<QString, QLabel*> m_headings;   // by team
    QTextEdit* m_agenda = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QPushButton* m_start = nullptr;
};
