#include "hub/HubState.h"

#include "base/Owner.h"
#include "platform/Defaults.h"

size_t qHash(const HubSelection& selection, size_t seed)
{
    return qHashMulti(seed, int(selection.kind), selection.value.has_value(), selection.value.value_or(QString()));
}

HubState::HubState(Defaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults ? *defaults : Defaults::shared())
{
    m_showChart = m_defaults.get(HubSettings::chart);
    m_status = m_defaults.get(HubSettings::status);
    const QStringList hidden = m_defaults.get(HubSettings::hidden);
    m_hidden = QSet<QString>(hidden.begin(), hidden.end());
}

void HubState::setSelection(const std::optional<Selection>& selection)
{
    if (m_selection == selection) return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void HubState::select(const Agent& agent)
{
    if (agent.mission)
        setSelection(Selection::mission(agent.name));
    else
        setSelection(std::nullopt);
}

MissionFormModel& HubState::missionForm(AgentStore& store, People& people)
{
    if (m_form) return *m_form;
    m_form = new MissionFormModel(store, people, this);
    m_form->open(m_draft);
    m_form->setGoal(m_goal);
    m_form->setGalleryTab(m_galleryTab);
    connect(m_form, &MissionFormModel::changed, this, &HubState::mirrorForm);
    connect(m_form, &MissionFormModel::selectionRequested, this, [this](const QString& mission) {
        setSelection(mission.isEmpty() ? std::nullopt : std::optional<Selection>(Selection::mission(mission)));
    });
    mirrorForm();
    return *m_form;
}

void HubState::mirrorForm()
{
    // Only the drafting state reaches the hub: a keystroke in the form redraws the form alone.
    const bool drafting = m_form->drafting();
    const std::optional<QString> error = m_form->draftError();
    if (drafting == m_drafting && error == m_draftError) return;
    m_drafting = drafting;
    m_draftError = error;
    Q_EMIT draftChanged();
}

void HubState::setDraft(const MissionDraft& draft)
{
    if (!m_form) return assign(m_draft, draft, &HubState::draftChanged);
    const bool change = m_form->draft() != draft;
    m_form->open(draft);
    if (change) Q_EMIT draftChanged();
}

void HubState::editDraft(const std::function<void(MissionDraft&)>& change)
{
    if (m_form) return m_form->edit(change);
    MissionDraft next = m_draft;
    change(next);
    assign(m_draft, next, &HubState::draftChanged);
}

void HubState::setGoal(const QString& goal)
{
    if (!m_form) return assign(m_goal, goal, &HubState::draftChanged);
    if (m_form->goal() == goal) return;
    m_form->setGoal(goal);
    Q_EMIT draftChanged();
}

void HubState::setGalleryTab(const QString& tab)
{
    if (!m_form) return assign(m_galleryTab, tab, &HubState::draftChanged);
    if (m_form->galleryTab() == tab) return;
    m_form->setGalleryTab(tab);
    Q_EMIT draftChanged();
}

void HubState::setShowChart(bool on)
{
    const bool change = m_showChart != on;
    m_showChart = on;
    m_defaults.set(HubSettings::chart, on);
    if (change) Q_EMIT togglesChanged();
}

void HubState::setStatus(const QString& status)
{
    const bool change = m_status != status;
    m_status = status;
    m_defaults.set(HubSettings::status, status);
    if (change) Q_EMIT filterChanged();
}

void HubState::setHidden(const QSet<QString>& sections)
{
    const bool change = m_hidden != sections;
    m_hidden = sections;
    m_defaults.set(HubSettings::hidden, QStringList(sections.begin(), sections.end()));
    if (change) Q_EMIT filterChanged();
}

void HubState::raiseTick()
{
    ++m_tick;
    Q_EMIT ticked();
}

namespace AgentWindows {
HubState& state()
{
    return Owner::current().get<HubState>([] { return new HubState; });
}
}  // namespace AgentWindows
