#include "settings/view/LensesPane.h"

#include "app/Features.h"
#include "app/Palette.h"
#include "app/Permissions.h"
#include "prompts/LensSets.h"
#include "settings/LabsState.h"
#include "settings/SettingsEntries.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"

#include <QLabel>
#include <QPushButton>

LensesPane::LensesPane(LabsState& labs, QWidget* parent) : PaneForm(parent), m_labs(labs)
{
    FormSection* top = addSection({});
    m_lenses = addToggle(top, Feature(Feature::lenses).label(), [](bool on) { Features::set(Feature::lenses, on); });
    m_abbreviations = addToggle(top, QStringLiteral("Type an abbreviation in Claude to paste its lens"),
                                [](bool on) { SettingsEntries::shared().setExpanderEnabled(on); });
    m_allow = addButton(top, QStringLiteral("Allow Accessibility…"), [this] {
        Permissions& permissions = Permissions::shared();
        permissions.fix(Permissions::Which::accessibility);
        permissions.check();
        SettingsEntries::shared().setExpanderTrusted(permissions.accessibility());
        refresh();
    });
    addButton(top, QStringLiteral("Edit lenses…"), [] { SettingsEntries::shared().openLenses(); });
    top->setFooter(QStringLiteral("A lens pastes exactly its text. {n} in a lens counts up: img{n} → img1, img2…"));
    m_setsSection = addSection(QStringLiteral("Sets"));
    m_setsSection->hide();
    refresh();
}

void LensesPane::refresh()
{
    set(m_lenses.toggle, Features::on(Feature::lenses));
    const bool allowed = Features::allowed(Feature::lenses);
    m_lenses.toggle->setEnabled(allowed);
    m_lenses.label->setEnabled(allowed);
    const bool trusted = SettingsEntries::shared().expanderTrusted();
    m_abbreviations.row->setVisible(trusted);
    m_allow->parentWidget()->setVisible(!trusted);
    set(m_abbreviations.toggle, SettingsEntries::shared().expanderEnabled());

    // The sets as the store lists them now; rows are made again only when the list changes.
    const QList<SettingsEntries::LensSet> sets = SettingsEntries::shared().lensSets();
    QStringList names;
    for (const auto& s : sets) names << s.name;
    if (names != m_setNames) {
        for (const Toggle& t : m_sets) {
            t.row->hide();  // its hairline hides with it
            t.row->deleteLater();
        }
        m_sets.clear();
        for (const auto& s : sets) {
            const QString name = s.name;
            Toggle t = addToggle(m_setsSection, {}, [this, name](bool on) {
                LensSets::setOn(name, on);
                m_labs.bump();
            });
            t.label->setTextFormat(Qt::RichText);
            t.label->setText(name.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">").arg(Palette::secondary(Palette::tone(palette())).name()) +
                             QString::number(s.count) + QStringLiteral("</span>"));
            t.toggle->setAccessibleName(name);
            m_sets << t;
        }
        m_setNames = names;
    }
    m_setsSection->setVisible(!m_sets.isEmpty());
    for (int i = 0; i < m_sets.size(); ++i) set(m_sets[i].toggle, LensSets::isOn(m_setNames[i]));
}
