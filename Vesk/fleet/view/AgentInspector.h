#pragma once
#include "agents/Agent.h"

#include <QWidget>
#include <functional>
#include <optional>

class AgentStore;
class IconTile;
class ModelPick;
class PopUp;
class QLabel;
class QPushButton;

// The card that describes one agent of a mission, its lead (`member` none) or
// one member of its team, and lets the user pick the model and effort it runs
// with. Nothing is written while it shows: the choices that differ from the
// stored ones are saved, in one save of the mission, when the card goes away
// (its pop-over closes, its page or window goes, or the program quits).
class AgentInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 380;

    AgentInspector(const Agent& agent, const std::optional<QString>& member, AgentStore& store,
                   std::function<void()> openMission = {}, std::function<void()> edit = {}, QWidget* parent = nullptr);
    ~AgentInspector() override;

    ModelPick& pick() const { return *m_pick; }
    const Agent& agent() const { return m_agent; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    IconTile* icon() const { return m_icon; }
    // The value of a row by its label: "Role", "Reads", "Tools", "History".
    QLabel* value(const QString& row) const;
    PopUp* modelPicker() const { return m_model; }
    PopUp* effortPicker() const { return m_effort; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* openButton() const { return m_open; }

    // Saves the pending choices now (the card does it itself on its way out).
    void commit();

    QSize sizeHint() const override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    Agent m_agent;
    std::optional<QString> m_member;
    AgentStore& m_store;
    ModelPick* m_pick;
    IconTile* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QList<std::pair<QString, QLabel*>> m_values;
    PopUp* m_model;
    PopUp* m_effort;
    QPushButton* m_edit = nullptr;
    QPushButton* m_open = nullptr;
};
