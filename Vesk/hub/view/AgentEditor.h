#pragma once
#include "missions/AgentEditTarget.h"
#include "missions/AgentEditorModel.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The sheet that edits, adds or removes one agent of a mission. `done` gets the
// result (nothing: remove the agent) before the sheet closes; Cancel closes it
// without calling `done`.
class AgentEditor : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<MissionDraft::Satellite>&)>;
    AgentEditor(const AgentEditTarget& target, bool isTeam, Done done, QWidget* parent = nullptr);

    AgentEditorModel& model() { return m_model; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* removeButton() const { return m_remove; }
    QToolButton* addSourceButton() const { return m_addSource; }

private:
    void rebuildRows();
    void fillAddMenu();
    void syncConfirm();

    AgentEditTarget m_target;
    bool m_isTeam;
    Done m_done;
    AgentEditorModel m_model;
    QVBoxLayout* m_rows = nullptr;
    QToolButton* m_addSource = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_remove = nullptr;
};
