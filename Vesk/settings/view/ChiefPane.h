#pragma once
#include "settings/DataPanes.h"
#include "settings/view/PaneForm.h"

class FormSection;
class MacAccess;
class QLabel;
class QPushButton;
class SettingsBindings;

// The Chief of Staff pane: the calendar and mail permissions the agents'
// tools need. Empty while the labs switch is off.
class ChiefPane : public PaneForm {
    Q_OBJECT
public:
    ChiefPane(SettingsBindings& bindings, MacAccess& access, QWidget* parent = nullptr);
    void refresh() override;

    const DataPanes::Chief& shown() const { return m_shown; }
    FormSection* section() const { return m_section; }
    QLabel* calendarLabel() const { return m_calendar; }
    QLabel* mailLabel() const { return m_mail; }
    QPushButton* allowCalendar() const { return m_allowCalendar; }
    QPushButton* allowMail() const { return m_allowMail; }

private:
    SettingsBindings& m_bindings;
    MacAccess& m_access;
    DataPanes::Chief m_shown;
    FormSection* m_section;
    QLabel* m_calendar;
    QPushButton* m_allowCalendar;
    QLabel* m_mail;
    QPushButton* m_allowMail;
};
