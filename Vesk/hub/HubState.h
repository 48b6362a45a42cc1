#pragma once
#include "hubstate/HubPaneState.h"
#include "missions/AgentEditTarget.h"
#include "missions/MissionDraft.h"
#include "missions/MissionFormModel.h"
#include "missions/MissionHost.h"

#include <functional>
#include <optional>

class AgentStore;
class Defaults;
class People;

// The hub window's state: its panes' (see HubPaneState) and the mission draft
// it keeps, with the form on it and the agent sheet over it, which only the hub
// and missions know.
class HubState : public HubPaneState, public MissionHost {
    Q_OBJECT
public:
    explicit HubState(Defaults* defaults = nullptr, QObject* parent = nullptr) : HubPaneState(defaults, parent) {}

    HubPaneState& panes() override { return *this; }

    // The mission form the hub shows for `editMission`, made on first use. From
    // then on the draft, the goal and the gallery tab live in it, and its goal
    // drafting is mirrored in drafting() and draftError(); a Create, Save or
    // Cancel on it selects the mission it names, or nothing.
    MissionFormModel& missionForm(AgentStore& store, People& people);
    MissionFormModel* form() const { return m_form; }
    // Setting the draft opens the form on it: unsaved edits are dropped.
    const MissionDraft& draft() const { return m_form ? m_form->draft() : m_draft; }
    void setDraft(const MissionDraft& draft) override;
    // Changes the draft in place, keeping the form open on it as it is.
    void editDraft(const std::function<void(MissionDraft&)>& change) override;
    QString goal() const { return m_form ? m_form->goal() : m_goal; }
    void setGoal(const QString& goal);
    QString galleryTab() const { return m_form ? m_form->galleryTab() : m_galleryTab; }
    void setGalleryTab(const QString& tab);
    bool drafting() const { return m_drafting; }
    const std::optional<QString>& draftError() const { return m_draftError; }
    // The agent sheet, over the form or a mission's roster.
    const std::optional<AgentEditTarget>& agentEdit() const { return m_agentEdit; }
    void setAgentEdit(const std::optional<AgentEditTarget>& target) override
    {
        put(m_agentEdit, target, &HubState::togglesChanged);
    }

Q_SIGNALS:
    // The mission form's draft, goal, gallery tab and goal drafting.
    void draftChanged();

private:
    template <typename T>
    void put(T& field, const T& value, void (HubState::*signal)())
    {
        if (field == value) return;
        field = value;
        Q_EMIT(this->*signal)();
    }
    void mirrorForm();

    MissionDraft m_draft;
    QString m_goal;
    QString m_galleryTab = QStringLiteral("Blank");
    bool m_drafting = false;
    std::optional<QString> m_draftError;
    MissionFormModel* m_form = nullptr;
    std::optional<AgentEditTarget> m_agentEdit;
};

namespace AgentWindows {
// The hub's state, made on first use and kept for the life of the process.
HubState& state();
}  // namespace AgentWindows
