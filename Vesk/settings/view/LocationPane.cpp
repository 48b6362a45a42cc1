/*
 * Shows the location text, an Allow button and a share switch, all filled from one
 * DataPanes::location snapshot. Clicks only call Location; the pane follows when Location emits
 * changed, which runs refresh().
 */
#include "settings/view/LocationPane.h"

#include "settings/Location.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"

#include <QLabel>
#include <QPushButton>

LocationPane::LocationPane(Location& location, QWidget* parent) : PaneForm(parent), m_location(location)
{
    m_section = addSection(QStringLiteral("Location"));
    m_section->setFooter(DataPanes::locationFooter());
    m_label = new QLabel;
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label->setWordWrap(true);
    m_label->setAccessibleName(QStringLiteral("Location"));
    m_section->addRow(FormSection::labelled(QStringLiteral("Location"), m_label, m_section));
    m_allow = addButton(m_section, QStringLiteral("Allow Location…"), [this] { m_location.request(); });
    m_allowRow = m_allow->parentWidget();
    m_share = addToggle(m_section, QStringLiteral("Tell agents where I am"), [this](bool on) { m_location.setShare(on); });
    connect(&m_location, &Location::changed, this, &LocationPane::refresh);
    refresh();
}

void LocationPane::refresh()
{
    m_shown = DataPanes::location(m_location);
    if (m_label->text() != m_shown.label) m_label->setText(m_shown.label);
    // Measured against the section, so the row's own state counts even while the pane is off
    // screen.
    if (m_allowRow->isVisibleTo(m_section) != m_shown.allowButton) m_allowRow->setVisible(m_shown.allowButton);
    set(m_share.toggle, m_shown.share);
    // The snapshot decides separately whether sharing is on and whether the switch can be used, so
    // a greyed switch still shows its state.
    m_share.toggle->setEnabled(m_shown.shareUsable);
    m_share.label->setEnabled(m_shown.shareUsable);
}
