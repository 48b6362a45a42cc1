#pragma once
#include "agents/Agent.h"
#include "missions/view/ScheduleFields.h"

#include <QWidget>

class AgentStore;
class CustomRepeat;
class GrowingTextEdit;
class MissionHost;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QuickEditModel;
class ToggleSwitch;

// The small editor of a saved mission in the status line's pop-over. It has no
// Cancel: whenever it goes away (hidden, destroyed, the program quitting) its
// model commits, and the model commits only once.
class MissionQuickEdit : public QWidget {
    Q_OBJECT
public:
    MissionQuickEdit(const Agent& agent, AgentStore& store, MissionHost& host, QWidget* parent = nullptr);
    ~MissionQuickEdit() override;

    QuickEditModel& model() const { return *m_model; }
    void commit();
    void moreOptions();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* card(const QList<QWidget*>& rows);
    QWidget* row(const QString& label, QWidget* content, const QString& name);
    void sync();

    AgentStore& m_store;
    MissionHost& m_host;
    QuickEditModel* m_model;
    bool m_syncing = false;
    QLineEdit* m_title;
    GrowingTextEdit* m_brief;
    QWidget* m_untilRow;
    QLineEdit* m_until;
    ToggleSwitch* m_active;
    QLabel* m_activeNote;
    QWidget* m_runsRow;
    ScheduleFields::Fields m_fields{};
    QWidget* m_repeatRow;
    QWidget* m_everyRow;
    QWidget* m_atRow;
    QWidget* m_onRow;
    QWidget* m_endsRow;
};
