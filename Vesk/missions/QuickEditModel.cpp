/*
 * Holds a working copy of one saved mission while its quick edit is open and writes it back at
 * most once. edit() and setActive() touch only this copy and emit changed() when something really
 * differs. commit() then compares the copy with m_baseline and the switch with the marker on disk,
 * so an untouched edit writes nothing; moreOptions() carries the changed fields over to the full
 * form instead.
 */
#include "missions/QuickEditModel.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "hubstate/HubPaneState.h"
#include "missions/MissionHost.h"
#include "missions/MissionMarkers.h"

QuickEditModel::QuickEditModel(const Agent& agent, bool active, QObject* parent)
    : QObject(parent), m_agent(agent), m_d(agent), m_active(active), m_baseline(MissionDraft(agent).mission())
{
}

QuickEditModel::Rows QuickEditModel::rows(const MissionDraft& d)
{
    Rows r;
    r.until = d.kind == QLatin1String("watch");
    if (d.kind == QLatin1String("task")) {
        r.runs = true;
        r.startAt = !d.startNow;
        return r;
    }
    r.repeat = true;
    r.every = d.schedule == 8;
    // Schedule 7 shows both the time and the day, 5 and 6 the time alone; 8 shows the time only
    // when it counts in days, so 8 with "hours" has no time row.
    r.at = (d.schedule >= 5 && d.schedule <= 7) || (d.schedule == 8 && d.customUnit == QLatin1String("days"));
    r.on = d.schedule == 7;
    r.endRepeat = d.schedule >= 1;
    r.endAt = r.endRepeat && d.ends;
    return r;
}

QString QuickEditModel::activeNote(bool active)
{
    return active ? QStringLiteral("Runs on its schedule") : QStringLiteral("Paused: nothing runs until you turn it on");
}

QString QuickEditModel::footer()
{
    return QStringLiteral("Runs while ") + AppName::shown() + QStringLiteral(" is open, on your Claude plan.");
}

void QuickEditModel::edit(const std::function<void(MissionDraft&)>& change)
{
    MissionDraft next = m_d;
    change(next);
    if (next == m_d) return;
    m_d = next;
    Q_EMIT changed();
}

void QuickEditModel::setActive(bool on)
{
    if (m_active == on) return;
    m_active = on;
    Q_EMIT changed();
}

void QuickEditModel::commit(AgentStore& store)
{
    if (m_committed) return;
    // Set before the store is called, so a second call arriving meanwhile finds nothing to do.
    m_committed = true;
    Mission m = m_d.mission();
    // Clearing the title is no reason to lose the other edits.
    if (m.title.isEmpty()) m.title = m_baseline.title;
    if (m != m_baseline && !m.title.isEmpty()) store.operations().save(m, m_agent.name, false, true);
    const bool marker = MissionMarkers::of(m_agent).done;
    // The marker means paused, so equal values are the mismatch: marker present and switch on
    // resumes, marker absent and switch off pauses.
    if (marker == m_active) store.operations().setActive(m_agent, m_active);
}

void QuickEditModel::moreOptions(MissionHost& host, const People& people)
{
    // The form's own draft of the mission (its people included), with what
    // this edit changed laid over it.
    MissionDraft draft(m_agent, people);
    // Fields not copied here, such as the kind and the agents, keep their stored values.
    draft.title = m_d.title.trimmed().isEmpty() ? m_baseline.title : m_d.title;
    draft.brief = m_d.brief;
    draft.until = m_d.until;
    draft.schedule = m_d.schedule;
    draft.customN = m_d.customN;
    draft.customUnit = m_d.customUnit;
    draft.time = m_d.time;
    draft.weekday = m_d.weekday;
    draft.startNow = m_d.startNow;
    draft.startAt = m_d.startAt;
    draft.ends = m_d.ends;
    draft.endAt = m_d.endAt;
    host.panes().setQuickEdit(std::nullopt);
    host.setDraft(draft);
    host.panes().setSelection(HubSelection::editMission(m_agent.name));
}
