#pragma once
#include "hub/ToolboxModel.h"
#include "settings/view/PaneForm.h"

#include <QList>

class FormSection;
class QLabel;
class ToggleSwitch;

// The Toolbox pane: every agent's tools with a switch each, over its own
// toolbox model, loaded each time the pane comes on screen.
class ToolboxPane : public PaneForm {
    Q_OBJECT
public:
    static QString introduction();
    // "3 of 5 on": the tools that are on and not turned off by the organisation.
    static QString countText(const ToolboxAgent& agent);

    explicit ToolboxPane(QWidget* parent = nullptr, ToolboxModel::Reset reset = &ToolboxModel::resetAssistantSessions);

    ToolboxModel& model() { return m_model; }
    void refresh() override;

    // What is drawn, for tests: the spinner, the failure note, and per agent its header
    // texts and switches.
    QWidget* spinner() const { return m_spinnerSection; }
    QWidget* failure() const { return m_failureSection; }
    struct Drawn {
        ToolboxAgent agent;  // as the section was drawn; its switches send this one
        QWidget* section;
        QLabel* title;
        QLabel* count;
        QList<ToggleSwitch*> switches;
        QList<QLabel*> captions;
    };
    const QList<Drawn>& drawn() const { return m_drawn; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void build();
    void draw(Drawn& drawn, const ToolboxAgent& agent);

    ToolboxModel m_model;
    QWidget* m_spinnerSection;
    QWidget* m_failureSection;
    QList<Drawn> m_drawn;
};
