/*
 * Holds the mission draft, goal and gallery tab in plain fields until a form is first asked for,
 * then seeds the form from them and leaves it as the holder. The setters branch on m_form: without
 * one they go through put(), with one they forward to it. From then on the fields are only the old
 * seed, so code must read through draft(), goal() and galleryTab().
 */
#include "hub/HubState.h"

#include "base/Owner.h"

MissionFormModel& HubState::missionForm(AgentStore& store, People& people)
{
    if (m_form) return *m_form;
    m_form = new MissionFormModel(store, people, this);
    m_form->open(m_draft);
    m_form->setGoal(m_goal);
    m_form->setGalleryTab(m_galleryTab);
    // Connected after the seeding above, so filling the form doesn't run mirrorForm(); the direct
    // call below picks up the result once.
    connect(m_form, &MissionFormModel::changed, this, &HubState::mirrorForm);
    connect(m_form, &MissionFormModel::selectionRequested, this, [this](const QString& mission) {
        setSelection(mission.isEmpty() ? std::nullopt : std::optional<Selection>(Selection::mission(mission)));
    });
    mirrorForm();
    return *m_form;
}

// Uses m_form unchecked: it runs from missionForm() once the form exists and from the form's own
// signal.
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
    if (!m_form) return put(m_draft, draft, &HubState::draftChanged);
    // Compared before open() replaces the form's draft; an equal draft still reopens the form but
    // emits nothing.
    const bool change = m_form->draft() != draft;
    m_form->open(draft);
    if (change) Q_EMIT draftChanged();
}

void HubState::editDraft(const std::function<void(MissionDraft&)>& change)
{
    if (m_form) return m_form->edit(change);
    // The change works on a copy, so put() can compare it with the old draft and stay silent when
    // nothing differs.
    MissionDraft next = m_draft;
    change(next);
    put(m_draft, next, &HubState::draftChanged);
}

void HubState::setGoal(const QString& goal)
{
    if (!m_form) return put(m_goal, goal, &HubState::draftChanged);
    if (m_form->goal() == goal) return;
    m_form->setGoal(goal);
    Q_EMIT draftChanged();
}

void HubState::setGalleryTab(const QString& tab)
{
    if (!m_form) return put(m_galleryTab, tab, &HubState::draftChanged);
    if (m_form->galleryTab() == tab) return;
    m_form->setGalleryTab(tab);
    Q_EMIT draftChanged();
}

namespace AgentWindows {
HubState& state()
{
    return Owner::current().get<HubState>([] { return new HubState; });
}
}  // namespace AgentWindows
