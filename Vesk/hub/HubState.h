#pragma once
#include "agents/Agent.h"
#include "missions/AgentEditTarget.h"
#include "hub/HubSelection.h"
#include "reports/MeetingInvite.h"
#include "missions/MissionDraft.h"
#include "missions/MissionFormModel.h"
#include "platform/SettingKey.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AgentStore;
class Defaults;
class People;

// The hub window's settings, read once by the state and written on every set.
namespace HubSettings {
inline const SettingKey<bool> chart{"hub.chart", false};
inline const SettingKey<QString> status{"hub.status", QStringLiteral("active")};
inline const SettingKey<QStringList> hidden{"hub.hidden", {}};
}  // namespace HubSettings

// The one observable state of the hub window: what the reading pane shows, the
// texts and switches its pages share, the sidebar's filter and a clock tick that
// makes relative times redraw. A real change emits the one signal of its concern,
// so a view follows only what it shows: a keystroke in a composer rebuilds no
// page. The three settings are written at every set, changed or not.
class HubState : public QObject {
    Q_OBJECT
public:
    using Selection = HubSelection;

    // Reads hub.chart, hub.status and hub.hidden once (Defaults::shared() when none given).
    explicit HubState(Defaults* defaults = nullptr, QObject* parent = nullptr);

    const std::optional<Selection>& selection() const { return m_selection; }
    void setSelection(const std::optional<Selection>& selection);
    // Points the hub at the agent: its mission page, or the assistant's first
    // conversation for an agent without a mission.
    void select(const Agent& agent);

    const QString& message() const { return m_message; }
    void setMessage(const QString& text) { assign(m_message, text, &HubState::typedChanged); }
    const QString& missionMessage() const { return m_missionMessage; }
    void setMissionMessage(const QString& text) { assign(m_missionMessage, text, &HubState::typedChanged); }
    bool missionChatOpen() const { return m_missionChatOpen; }
    void setMissionChatOpen(bool open) { assign(m_missionChatOpen, open, &HubState::togglesChanged); }
    bool missionNewChat() const { return m_missionNewChat; }
    void setMissionNewChat(bool on) { assign(m_missionNewChat, on, &HubState::togglesChanged); }
    // Opens the mission chat: with a draft, put in its field; without, after a
    // message about the mission went out, on that conversation rather than a new one.
    void showMissionChat(const std::optional<QString>& draft)
    {
        setMissionChatOpen(true);
        if (draft) setMissionMessage(*draft);
        else setMissionNewChat(false);
    }
    const QSet<QString>& toggled() const { return m_toggled; }
    void setToggled(const QSet<QString>& keys) { assign(m_toggled, keys, &HubState::togglesChanged); }
    // The mission form the hub shows for `editMission`, made on first use. From
    // then on the draft, the goal and the gallery tab live in it, and its goal
    // drafting is mirrored in drafting() and draftError(); a Create, Save or
    // Cancel on it selects the mission it names, or nothing.
    MissionFormModel& missionForm(AgentStore& store, People& people);
    MissionFormModel* form() const { return m_form; }
    // Setting the draft opens the form on it: unsaved edits are dropped.
    const MissionDraft& draft() const { return m_form ? m_form->draft() : m_draft; }
    void setDraft(const MissionDraft& draft);
    // Changes the draft in place, keeping the form open on it as it is.
    void editDraft(const std::function<void(MissionDraft&)>& change);
    QString goal() const { return m_form ? m_form->goal() : m_goal; }
    void setGoal(const QString& goal);
    QString galleryTab() const { return m_form ? m_form->galleryTab() : m_galleryTab; }
    void setGalleryTab(const QString& tab);
    bool drafting() const { return m_drafting; }
    void setDrafting(bool on) { assign(m_drafting, on, &HubState::draftChanged); }
    const std::optional<QString>& draftError() const { return m_draftError; }
    void setDraftError(const std::optional<QString>& text) { assign(m_draftError, text, &HubState::draftChanged); }
    bool showChart() const { return m_showChart; }
    void setShowChart(bool on);
    bool chartFull() const { return m_chartFull; }
    void setChartFull(bool on) { assign(m_chartFull, on, &HubState::togglesChanged); }
    const std::optional<QString>& inspect() const { return m_inspect; }
    void setInspect(const std::optional<QString>& agent) { assign(m_inspect, agent, &HubState::togglesChanged); }
    const std::optional<AgentEditTarget>& agentEdit() const { return m_agentEdit; }
    void setAgentEdit(const std::optional<AgentEditTarget>& target) { assign(m_agentEdit, target, &HubState::togglesChanged); }
    const std::optional<QString>& quickEdit() const { return m_quickEdit; }
    void setQuickEdit(const std::optional<QString>& name) { assign(m_quickEdit, name, &HubState::togglesChanged); }
    // The meeting being called: while set, the hub shows the meeting sheet for it.
    const std::optional<MeetingInvite>& meetingSetup() const { return m_meetingSetup; }
    void setMeetingSetup(const std::optional<MeetingInvite>& invite) { assign(m_meetingSetup, invite, &HubState::togglesChanged); }
    void setMeetingSetup(std::nullopt_t) { setMeetingSetup(std::optional<MeetingInvite>()); }
    // A new call for the team ("" for none), a fresh sheet even for the same team;
    // nothing closes the sheet.
    void setMeetingSetup(const std::optional<QString>& team)
    {
        setMeetingSetup(team ? std::optional(MeetingInvite::make(*team)) : std::nullopt);
    }
    const QString& status() const { return m_status; }
    void setStatus(const QString& status);
    const QSet<QString>& hidden() const { return m_hidden; }
    void setHidden(const QSet<QString>& sections);
    int tick() const { return m_tick; }
    void raiseTick();

Q_SIGNALS:
    // What the reading pane shows.
    void selectionChanged();
    // The composers' texts (message, missionMessage): every keystroke.
    void typedChanged();
    // The mission form's draft, goal, gallery tab and goal drafting.
    void draftChanged();
    // Pop-overs and sheets (inspect, quickEdit, agentEdit, meetingSetup), opened
    // cards, the mission chat's panel and new chat, the fleet chart.
    void togglesChanged();
    // The sidebar's filter: status and hidden sections.
    void filterChanged();
    // The clock tick, and anything that asks lists and relative times to be read again.
    void ticked();

private:
    template <typename T>
    void assign(T& field, const T& value, void (HubState::*signal)())
    {
        if (field == value) return;
        field = value;
        Q_EMIT(this->*signal)();
    }
    void mirrorForm();

    Defaults& m_defaults;
    std::optional<Selection> m_selection;
    QString m_message;
    QString m_missionMessage;
    bool m_missionChatOpen = false;
    bool m_missionNewChat = false;
    QSet<QString> m_toggled;
    MissionDraft m_draft;
    QString m_goal;
    QString m_galleryTab = QStringLiteral("Blank");
    bool m_drafting = false;
    std::optional<QString> m_draftError;
    MissionFormModel* m_form = nullptr;
    bool m_showChart = false;
    bool m_chartFull = false;
    std::optional<QString> m_inspect;
    std::optional<AgentEditTarget> m_agentEdit;
    std::optional<QString> m_quickEdit;
    std::optional<MeetingInvite> m_meetingSetup;
    QString m_status;
    QSet<QString> m_hidden;
    int m_tick = 0;
};

namespace AgentWindows {
// The hub's state, made on first use and kept for the life of the process.
HubState& state();
}  // namespace AgentWindows
