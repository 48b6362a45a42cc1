/*
 * Shows the lens switch, typed abbreviations and one switch per lens set, taking its state from
 * the live Expander when there is one. refresh() shows either the abbreviation switch or the Allow
 * Accessibility button, never both, and rebuilds the set rows when the store's names change.
 * m_sets and m_setNames run in parallel: the same index means the same set in both.
 */
#include "settings/view/LensesPane.h"

#include "app/Features.h"
#include "app/Navigation.h"
#include "app/Palette.h"
#include "app/Permissions.h"
#include "prompts/Expander.h"
#include "prompts/LensSets.h"
#include "prompts/LensStore.h"
#include "settings/LabsState.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"

#include <QLabel>
#include <QPushButton>

LensesPane::LensesPane(LabsState& labs, QWidget* parent) : PaneForm(parent), m_labs(labs)
{
    FormSection* top = addSection({});
    m_lenses = addToggle(top, Feature(Feature::lenses).label(), [](bool on) { Features::set(Feature::lenses, on); });
    m_abbreviations = addToggle(top, QStringLiteral("Type an abbreviation in Claude to paste its lens"),
                                [](bool on) {
                                    // Looked up at the click and not captured, because the
                                    // expander may not exist yet when the pane is built.
                                    if (Expander* expander = Expander::current()) expander->setEnabled(on);
                                });
    m_allow = addButton(top, QStringLiteral("Allow Accessibility…"), [this] {
        Permissions& permissions = Permissions::shared();
        permissions.fix(Permissions::Which::accessibility);
        permissions.check();
        // The expander must be told before refresh() runs, because refresh() picks the row to show
        // from expander->trusted() and not from Permissions.
        if (Expander* expander = Expander::current()) expander->setTrusted(permissions.accessibility());
        refresh();
    });
    addButton(top, QStringLiteral("Edit lenses…"), [] { Navigation::shared().openLenses(); });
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
    // Before the live expander starts, what it holds then: not trusted, off.
    const Expander* expander = Expander::current();
    // No expander counts as not trusted, so the Allow button is shown in that case.
    const bool trusted = expander && expander->trusted();
    m_abbreviations.row->setVisible(trusted);
    m_allow->parentWidget()->setVisible(!trusted);
    set(m_abbreviations.toggle, expander && expander->enabled());

    // The sets as the store lists them now; rows are made again only when the list changes.
    const LensStore store = expander ? expander->lenses() : LensStore::locate();
    const QStringList names = store.sets();
    if (names != m_setNames) {
        // hide() takes the old rows off the pane at once, while deleteLater() frees them only when
        // control is back in the event loop. A row whose own signal led here is thus not destroyed
        // while it is still in use.
        for (const Toggle& t : m_sets) {
            t.row->hide();  // its hairline hides with it
            t.row->deleteLater();
        }
        m_sets.clear();
        for (const QString& name : names) {
            Toggle t = addToggle(m_setsSection, {}, [this, name](bool on) {
                LensSets::setOn(name, on);
                m_labs.bump();
            });
            t.label->setTextFormat(Qt::RichText);
            // The label is rich text, so the name is escaped: a set called R&D is passed as
            // R&amp;D and reads as R&D. The arg() call binds to the literal after the name alone,
            // so a %1 inside a name is left as it is. The number at the end is how many lenses the
            // set holds.
            t.label->setText(name.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">").arg(Palette::secondary(Palette::tone(palette())).name()) +
                             QString::number(store.lenses(name).size()) + QStringLiteral("</span>"));
            // The row was added with an empty label and the visible one carries markup and a
            // count, so the switch gets the plain name for screen readers.
            t.toggle->setAccessibleName(name);
            m_sets << t;
        }
        m_setNames = names;
    }
    m_setsSection->setVisible(!m_sets.isEmpty());
    for (int i = 0; i < m_sets.size(); ++i) set(m_sets[i].toggle, LensSets::isOn(m_setNames[i]));
}
