/*
 * Loads three saved settings into memory and serves reads from there, while the setters keep
 * memory, settings and listeners in step. The new value is stored before the signal goes out, so a
 * slot reading the state back sees the change.
 */
#include "hubstate/HubPaneState.h"

#include "platform/Defaults.h"

size_t qHash(const HubSelection& selection, size_t seed)
{
    // has_value() is hashed beside the text because value_or() turns a missing value and an empty
    // one into the same string.
    return qHashMulti(seed, int(selection.kind), selection.value.has_value(), selection.value.value_or(QString()));
}

// A given Defaults is kept by reference and must outlive this object.
HubPaneState::HubPaneState(Defaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults ? *defaults : Defaults::shared())
{
    m_showChart = m_defaults.get(HubSettings::chart);
    m_status = m_defaults.get(HubSettings::status);
    const QStringList hidden = m_defaults.get(HubSettings::hidden);
    m_hidden = QSet<QString>(hidden.begin(), hidden.end());
}

void HubPaneState::setSelection(const std::optional<Selection>& selection)
{
    if (m_selection == selection) return;
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void HubPaneState::select(const Agent& agent)
{
    if (agent.mission)
        setSelection(Selection::mission(agent.name));
    else
        setSelection(std::nullopt);
}

void HubPaneState::setShowChart(bool on)
{
    const bool change = m_showChart != on;
    m_showChart = on;
    m_defaults.set(HubSettings::chart, on);
    if (change) Q_EMIT togglesChanged();
}

void HubPaneState::setStatus(const QString& status)
{
    const bool change = m_status != status;
    m_status = status;
    m_defaults.set(HubSettings::status, status);
    if (change) Q_EMIT filterChanged();
}

void HubPaneState::setHidden(const QSet<QString>& sections)
{
    const bool change = m_hidden != sections;
    m_hidden = sections;
    // QSet has no fixed order, so the order of the saved list means nothing; loading puts it back
    // into a set.
    m_defaults.set(HubSettings::hidden, QStringList(sections.begin(), sections.end()));
    if (change) Q_EMIT filterChanged();
}

void HubPaneState::raiseTick()
{
    ++m_tick;
    Q_EMIT ticked();
}
