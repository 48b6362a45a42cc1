#pragma once
#include "settings/view/PaneForm.h"

#include <QList>

class FormSection;
class LabsState;
class QPushButton;

// The lens switch, typed abbreviations, the lens editor and the lens sets.
class LensesPane : public PaneForm {
    Q_OBJECT
public:
    LensesPane(LabsState& labs, QWidget* parent = nullptr);
    void refresh() override;

    QList<Toggle> setToggles() const { return m_sets; }

private:
    LabsState& m_labs;
    Toggle m_lenses{};
    Toggle m_abbreviations{};
    QPushButton* m_allow;
    FormSection* m_setsSection;
    QList<Toggle> m_sets;
    QStringList m_setNames;
};
