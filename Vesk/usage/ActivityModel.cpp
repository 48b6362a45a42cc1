/*
 * Holds the Activity section's state and refreshes it from the stats engine. Choosing a period
 * stores it and starts a load; the engine's answer comes back through a callback to answered(),
 * which replaces the report and signals the change.
 */
#include "usage/ActivityModel.h"

#include "platform/Defaults.h"
#include "usage/StatsEngine.h"
#include "usage/UsageSettings.h"

#include <QPointer>

ActivityModel::ActivityModel(Defaults* defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    m_period = this->defaults().get(UsageSettings::activityPeriod);
}

Defaults& ActivityModel::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

void ActivityModel::setPinned(const std::optional<QString>& pinned)
{
    if (pinned == m_pinned) return;
    m_pinned = pinned;
    emit pinnedChanged();
}

void ActivityModel::setPeriod(const QString& period)
{
    const bool changed = period != m_period;
    m_period = period;
    defaults().set(UsageSettings::activityPeriod, period);
    if (changed) emit periodChanged();
    load();
}

void ActivityModel::load()
{
    const QString asked = m_period;
    // The callback may run after the model is deleted; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<ActivityModel> self(this);
    StatsEngine::unchecked({QStringLiteral("stats"), asked}, [self, asked](const std::optional<QByteArray>& bytes) {
        if (self && bytes) self->answered(asked, *bytes);
    });
}

void ActivityModel::answered(const QString& asked, const QByteArray& bytes)
{
    if (asked != m_period) return;  // the user chose another period meanwhile
    const auto report = ActivityReport::decode(bytes);
    if (!report) return;
    // An equal report sends no signal, so reloading unchanged data doesn't disturb the views.
    if (m_report == report) return;
    m_report = *report;
    emit reportChanged();
}
