/*
 * Makes one model picker per role and stores the role's name beside it, so that a pick is written
 * and read in SettingsBindings under the same name.
 */
#include "settings/view/ModelsPane.h"

#include "settings/PaneTexts.h"
#include "settings/SettingsBindings.h"
#include "ui/FormSection.h"

#include <QComboBox>
#include <QLabel>

ModelsPane::ModelsPane(SettingsBindings& bindings, QWidget* parent) : PaneForm(parent), m_bindings(bindings)
{
    FormSection* models = addSection(QStringLiteral("Models"));
    for (const PaneTexts::ModelRole& role : PaneTexts::modelRoles()) {
        const QString name = role.role;
        m_pickers.append({name, addPicker(models, role.label, [this, name](const QVariant& v) {
                              m_bindings.setModelPick(name, v.toString());
                          })});
    }
    models->setFooter(PaneTexts::modelsFooter());
    refresh();
}

QComboBox* ModelsPane::picker(const QString& role) const
{
    for (const auto& [name, p] : m_pickers)
        if (name == role) return p.box;
    return nullptr;
}

void ModelsPane::refresh()
{
    const QList<PaneTexts::ModelRole> roles = PaneTexts::modelRoles();
    // Pickers and roles are matched by position, so modelRoles() has to keep the order it had in
    // the constructor. The loop stops at the shorter list: with three pickers and two roles, the
    // third picker is left unchanged.
    for (int i = 0; i < m_pickers.size() && i < roles.size(); ++i) {
        const auto& [name, p] = m_pickers[i];
        p.label->setText(roles[i].label);
        Choices rows;
        for (const auto& [model, label] : PaneTexts::modelChoices(name)) rows.append({model, label});
        set(p.box, rows, m_bindings.modelPick(name));
    }
}
