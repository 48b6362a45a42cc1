/*
 * Keeps the two pending choices and signals real changes only, so setting an equal value is
 * silent.
 */
#include "fleet/ModelPick.h"

void ModelPick::setModel(const std::optional<QString>& model)
{
    if (model == m_model) return;
    m_model = model;
    Q_EMIT changed();
}

void ModelPick::setEffort(const std::optional<QString>& effort)
{
    if (effort == m_effort) return;
    m_effort = effort;
    Q_EMIT changed();
}
