/*
 * Declares a form that keeps its pickers in role order, each paired with its role's name.
 */
#pragma once
#include "settings/view/PaneForm.h"

#include <QList>

class FormSection;
class SettingsBindings;

// The Claude model for each kind of work.
class ModelsPane : public PaneForm {
    Q_OBJECT
public:
    ModelsPane(SettingsBindings& bindings, QWidget* parent = nullptr);
    void refresh() override;

    // Null when no picker has that role name.
    QComboBox* picker(const QString& role) const;

private:
    SettingsBindings& m_bindings;
    QList<std::pair<QString, Picker>> m_pickers;
};
