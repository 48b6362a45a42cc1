/*
 * Builds the general settings form, whose rows depend on the flavor: ostrilla gets the floating
 * icon section, the others get the sessions, notes and developer switches. The flavor is read
 * once, in the constructor; refresh() goes by which toggles exist. Clicks write to Navigation,
 * Appearance or SettingsBindings, and refresh() reads the current values back from there.
 */
#include "settings/view/GeneralPane.h"

#include "app/Appearance.h"
#include "app/Flavor.h"
#include "app/Navigation.h"
#include "base/Log.h"
#include "platform/Workspace.h"
#include "settings/PaneTexts.h"
#include "settings/SettingsBindings.h"
#include "ui/FormSection.h"
#include "ui/Segments.h"
#include "ui/ToggleSwitch.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

GeneralPane::GeneralPane(SettingsBindings& bindings, QWidget* parent) : PaneForm(parent), m_bindings(bindings)
{
    const bool ostrilla = Flavor::current() == Flavor::ostrilla;
    if (ostrilla) {
        FormSection* floating = addSection({});
        m_floating = addToggle(floating, QStringLiteral("Floating icon"),
                               [](bool on) { Navigation::shared().setOverlayVisible(on); });
        floating->setFooter(QStringLiteral("The Quindle icon floats above your other apps. Click it to show or hide "
                                           "Team chat; drag it anywhere."));
    }

    FormSection* look = addSection(QStringLiteral("Appearance"));
    QList<std::pair<QString, QString>> modes;
    for (Appearance::Mode m : Appearance::allModes()) modes.append({Appearance::rawValue(m), Appearance::label(m)});
    m_theme = addSegments(look, QStringLiteral("Theme"), modes, [](const QString& raw) {
        // The segments hand back the raw string, so the mode is found by comparing it with each
        // mode's raw value. A string that matches none changes nothing.
        for (Appearance::Mode m : Appearance::allModes())
            if (Appearance::rawValue(m) == raw) Appearance::shared().setMode(m);
    });
    m_fuel = addSegments(look, QStringLiteral("Fuel in"),
                         {{QStringLiteral("tokens"), QStringLiteral("Tokens")}, {QStringLiteral("api"), QStringLiteral("API value")}},
                         [](const QString& unit) { SettingsBindings::setFuelUnit(unit); });
    m_fuel->setToolTip(PaneTexts::fuelHelp());
    // The three choices are put in just below, with an empty QVariant as the current value because
    // the stored style is only read by refresh() at the end.
    m_clock = addPicker(look, QStringLiteral("Clock"), [this](const QVariant& v) { m_bindings.setClockStyle(v.toString()); });
    set(m_clock.box,
        {{QStringLiteral("system"), QStringLiteral("Match the system")},
         {QStringLiteral("12"), QStringLiteral("12-hour (8:00 PM)")},
         {QStringLiteral("24"), QStringLiteral("24-hour (20:00)")}},
        QVariant());
    // In the ostrilla flavor the three toggles made in this block keep the null pointers they
    // start with, and refresh() tests for that before it touches them.
    if (!ostrilla) {
        m_sessionsOpen = addToggle(look, QStringLiteral("Claude History opens with the sessions list"),
                                   [](bool on) { SettingsBindings::setSessionsOpen(on); });
        m_notes = addToggle(look, QStringLiteral("Show what each agent reads under its circle"),
                            [](bool on) { SettingsBindings::setRosterNotes(on); });
        FormSection* developer = addSection(QStringLiteral("Developer"));
        m_devTools = addToggle(developer, QStringLiteral("Developer tools in Claude History menus"),
                               [](bool on) { SettingsBindings::setDevTools(on); });
        addCaption(developer, QStringLiteral("Copy session ID, show the transcript file, resume in Terminal, new "
                                             "session in the folder."));
    }

    FormSection* trouble = addSection(QStringLiteral("Troubleshooting"));
    addButton(trouble, QStringLiteral("Permissions…"), [] { Navigation::shared().openWelcome(); });
    // The log's location is asked for at the click, not when the pane is built.
    addButton(trouble, QStringLiteral("Show log in File Manager"), [] { Workspace::shared().reveal(Log::url()); });
    refresh();
}

void GeneralPane::refresh()
{
    // Null unless the constructor ran with the ostrilla flavor.
    if (m_floating.toggle) set(m_floating.toggle, Navigation::shared().overlayVisible());
    m_theme->setCurrent(Appearance::rawValue(Appearance::shared().mode()));
    m_fuel->setCurrent(SettingsBindings::fuelUnit());
    QList<std::pair<QVariant, QString>> clocks;
    // set() wants the whole list of choices along with the current one, so the list is copied out
    // of the box itself. This keeps the wording in one place, the constructor: index 1, for
    // instance, gives back the value 12 with its 12-hour label.
    for (int i = 0; i < m_clock.box->count(); ++i) clocks.append({m_clock.box->itemData(i), m_clock.box->itemText(i)});
    set(m_clock.box, clocks, SettingsBindings::clockStyle());
    if (m_sessionsOpen.toggle) set(m_sessionsOpen.toggle, SettingsBindings::sessionsOpen());
    if (m_notes.toggle) set(m_notes.toggle, SettingsBindings::rosterNotes());
    if (m_devTools.toggle) set(m_devTools.toggle, SettingsBindings::devTools());
}
