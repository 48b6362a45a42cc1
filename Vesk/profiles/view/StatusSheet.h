#pragma once
#include "agents/Agent.h"
#include "agents/Person.h"
#include "profiles/StatusSheetModel.h"

#include <QWidget>
#include <functional>

class AgentStore;
class QAbstractButton;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

// The sheet that sends a mission's agent or an agent person on vacation, or
// brings them back. It only collects the choice: nothing is stored before
// Save or Clear Status, which hand it to the target and close.
class StatusSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 420;

    StatusSheet(StatusTarget target, StatusSheetModel& model, std::function<void()> close, QWidget* parent = nullptr);

    // The sheet for a mission's agent (its `done` marker) and for an agent person
    // (its `vacation` field), over the active window, else over `over` (the team
    // chat window) when it shows, else alone in the middle of the screen.
    static void open(const Agent& agent, AgentStore& store, QWidget* over = nullptr);
    static void open(const Person& person, AgentStore& store, QWidget* over = nullptr);

    StatusSheetModel& model() const { return m_model; }
    QLabel* title() const { return m_title; }
    QAbstractButton* vacationButton() const { return m_vacation; }  // while not picked
    QWidget* pickedRow() const { return m_picked; }                 // while picked
    QAbstractButton* unpickButton() const { return m_unpick; }
    QComboBox* durationBox() const { return m_duration; }
    QWidget* durationRow() const { return m_durationRow; }
    QDateEdit* dateField() const { return m_date; }
    QWidget* dateRow() const { return m_dateRow; }
    QLabel* noteLabel() const { return m_note; }
    QPushButton* clearButton() const { return m_clear; }  // none when not away
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

private:
    static void present(StatusTarget target, QWidget* over);
    void follow();

    StatusTarget m_target;
    StatusSheetModel& m_model;
    std::function<void()> m_close;
    QLabel* m_title;
    QAbstractButton* m_vacation;
    QWidget* m_picked;
    QAbstractButton* m_unpick;
    QWidget* m_durationRow;
    QComboBox* m_duration;
    QWidget* m_dateRow;
    QDateEdit* m_date;
    QLabel* m_note;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_save;
};
