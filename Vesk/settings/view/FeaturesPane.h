#pragma once
#include "settings/view/PaneForm.h"

#include <QHash>

class SettingsBindings;

// The lite preview, one switch per feature, the policy and the labs switches.
class FeaturesPane : public PaneForm {
    Q_OBJECT
public:
    FeaturesPane(SettingsBindings& bindings, QWidget* parent = nullptr);
    void refresh() override;

    ToggleSwitch* featureToggle(int feature) const { return m_features.value(feature).toggle; }

private:
    SettingsBindings& m_bindings;
    Picker m_version{};
    QHash<int, Toggle> m_features;
    QWidget* m_statusRow;
    QLabel* m_status;
    QWidget* m_policyRow;
    QLabel* m_policy;
    Toggle m_circleAsk{};
    Toggle m_chief{};
};
