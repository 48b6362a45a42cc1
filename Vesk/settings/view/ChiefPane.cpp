/*
 * Shows the calendar and mail permissions in one section, which is hidden while the labs.chief
 * switch is off. The Allow buttons only pass a request to MacAccess; its changed signal then runs
 * refresh(), which takes a new DataPanes::chief snapshot and copies it into the widgets.
 */
#include "settings/view/ChiefPane.h"

#include "settings/MacAccess.h"
#include "settings/SettingsBindings.h"
#include "ui/FormSection.h"

#include <QLabel>
#include <QPushButton>

namespace {
QLabel* value(const QString& name)
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setAccessibleName(name);
    return label;
}

// The caller names the parent to measure against: the pane for the section, the section for a
// button row. That way a row's own state is seen correctly even while the section above it is
// hidden.
void showRow(QWidget* row, QWidget* parent, bool on)
{
    if (row->isVisibleTo(parent) != on) row->setVisible(on);
}
}  // namespace

ChiefPane::ChiefPane(SettingsBindings& bindings, MacAccess& access, QWidget* parent)
    : PaneForm(parent), m_bindings(bindings), m_access(access)
{
    m_section = addSection(QStringLiteral("Chief of staff"));
    m_section->setFooter(DataPanes::chiefFooter());
    m_calendar = value(QStringLiteral("Calendar"));
    m_section->addRow(FormSection::labelled(QStringLiteral("Calendar"), m_calendar, m_section));
    m_allowCalendar = addButton(m_section, QStringLiteral("Allow Calendar…"), [this] { m_access.requestCalendar(); });
    m_mail = value(QStringLiteral("Mail program"));
    m_section->addRow(FormSection::labelled(QStringLiteral("Mail program"), m_mail, m_section));
    m_allowMail = addButton(m_section, QStringLiteral("Allow the mail program…"), [this] { m_access.requestMail(); });
    connect(&m_access, &MacAccess::changed, this, &ChiefPane::refresh);
    refresh();
}

void ChiefPane::refresh()
{
    m_shown = DataPanes::chief(m_bindings.labs(QStringLiteral("labs.chief")), m_access);
    showRow(m_section, this, m_shown.shown);
    if (m_calendar->text() != m_shown.calendar) m_calendar->setText(m_shown.calendar);
    // The button's parent is its row, so the row goes with it and leaves no gap.
    showRow(m_allowCalendar->parentWidget(), m_section, m_shown.allowCalendar);
    if (m_mail->text() != m_shown.mail) m_mail->setText(m_shown.mail);
    showRow(m_allowMail->parentWidget(), m_section, m_shown.allowMail);
}
