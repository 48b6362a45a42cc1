#pragma once
// The hub window's state that the areas drawn in its panes (fleet, missions,
// reports) read and set: what the reading pane shows, the composers' texts,
// the sheets and pop-overs, the sidebar's filter and the clock tick. It sits
// below those areas so they drive the hub without including it.
#include "agents/Agent.h"
#include "hubstate/HubSelection.h"
#include "hubstate/MeetingInvite.h"
#include "platform/SettingKey.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Defaults;

// The hub window's settings, read once by the state and written on every set.
namespace HubSettings {
inline const SettingKey<bool> chart{"hub.chart", false};
inline const SettingKey<QString> status{"hub.status", QStringLiteral("active")};
inline const SettingKey<QStringList> hidden{"hub.hidden", {}};
}  // namespace HubSettings

// The one observable state of the hub's panes: a real change emits the one
// signal of its concern, so a view follows only what it shows: a keystroke in
// a composer rebuilds no page. The three settings are written at every set,
// changed or not.
class HubPaneState : public QObject {
    Q_OBJECT
public:
    using Selection = HubSelection;

    // Reads hub.chart, hub.status and hub.hidden once (Defaults::shared() when none given).
    explicit HubPaneState(Defaults* defaults = nullptr, QObject* parent = nullptr);

    const std::optional<Selection>& selection() const { return m_selection; }
    void setSelection(const std::optional<Selection>& selection);
    // Points the hub at the agent: its mission page, or the assistant's first
    // conversation for an agent without a mission.
    void select(const Agent& agent);

    const QString& message() const { return m_message; }
    void setMessage(const QString& text) { assign(m_message, text, &HubPaneState::typedChanged); }
    const QString& missionMessage() const { return m_missionMessage; }
    void setMissionMessage(const QString& text) { assign(m_missionMessage, text, &HubPaneState::typedChanged); }
    bool missionChatOpen() const { return m_missionChatOpen; }
    void setMissionChatOpen(bool open) { assign(m_missionChatOpen, open, &HubPaneState::togglesChanged); }
    bool missionNewChat() const { return m_missionNewChat; }
    void setMissionNewChat(bool on) { assign(m_missionNewChat, on, &HubPaneState::togglesChanged); }
    // Opens the mission chat: with a draft, put in its field; without, after a
    // message about the mission went out, on that conversation rather than a new one.
    void showMissionChat(const std::optional<QString>& draft)
    {
        setMissionChatOpen(true);
        if (draft) setMissionMessage(*draft);
        else setMissionNewChat(false);
    }
    const QSet<QString>& toggled() const { return m_toggled; }
    void setToggled(const QSet<QString>& keys) { assign(m_toggled, keys, &HubPaneState::togglesChanged); }
    bool showChart() const { return m_showChart; }
    void setShowChart(bool on);
    bool chartFull() const { return m_chartFull; }
    void setChartFull(bool on) { assign(m_chartFull, on, &HubPaneState::togglesChanged); }
    const std::optional<QString>& inspect() const { return m_inspect; }
    void setInspect(const std::optional<QString>& agent) { assign(m_inspect, agent, &HubPaneState::togglesChanged); }
    const std::optional<QString>& quickEdit() const { return m_quickEdit; }
    void setQuickEdit(const std::optional<QString>& name) { assign(m_quickEdit, name, &HubPaneState::togglesChanged); }
    // The meeting being called: while set, the hub shows the meeting sheet for it.
    const std::optional<MeetingInvite>& meetingSetup() const { return m_meetingSetup; }
    void setMeetingSetup(const std::optional<MeetingInvite>& invite)
    {
        assign(m_meetingSetup, invite, &HubPaneState::togglesChanged);
    }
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
    // Pop-overs and sheets (inspect, quickEdit, meetingSetup and the hub's own),
    // opened cards, the mission chat's panel and new chat, the fleet chart.
    void togglesChanged();
    // The sidebar's filter: status and hidden sections.
    void filterChanged();
    // The clock tick, and anything that asks lists and relative times to be read again.
    void ticked();

protected:
    template <typename T>
    void assign(T& field, const T& value, void (HubPaneState::*signal)())
    {
        if (field == value) return;
        field = value;
        Q_EMIT(this->*signal)();
    }

private:
    Defaults& m_defaults;
    std::optional<Selection> m_selection;
    QString m_message;
    QString m_missionMessage;
    bool m_missionChatOpen = false;
    bool m_missionNewChat = false;
    QSet<QString> m_toggled;
    bool m_showChart = false;
    bool m_chartFull = false;
    std::optional<QString> m_inspect;
    std::optional<QString> m_quickEdit;
    std::optional<MeetingInvite> m_meetingSetup;
    QString m_status;
    QSet<QString> m_hidden;
    int m_tick = 0;
};
