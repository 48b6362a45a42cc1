/*
 * Offers three dock switches that keep no state of their own: a click writes straight to
 * Navigation, Defaults or Features, and refresh() reads the same three places back.
 */
#include "settings/view/DockPane.h"

#include "app/Features.h"
#include "app/Navigation.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"

#include <QLabel>

DockPane::DockPane(QWidget* parent) : PaneForm(parent)
{
    FormSection* dock = addSection(QStringLiteral("Dock"));
    m_show = addToggle(dock, QStringLiteral("Show the dock"), [](bool on) { Navigation::shared().setOverlayVisible(on); });
    // The dock's own pin, not the feature switch of the same name.
    m_pin = addToggle(dock, QStringLiteral("Pin the dock to Claude's window (shown only while Claude is in front)"),
                      [](bool on) { Defaults::shared().set(ClaudeAppSettings::overlayPin, on); });
    m_makeRoom = addToggle(dock, Feature(Feature::makeRoom).label(), [](bool on) { Features::set(Feature::makeRoom, on); });
    refresh();
}

void DockPane::refresh()
{
    set(m_show.toggle, Navigation::shared().overlayVisible());
    set(m_pin.toggle, Defaults::shared().get(ClaudeAppSettings::overlayPin));
    set(m_makeRoom.toggle, Features::on(Feature::makeRoom));
    // Being on and being allowed are separate questions. The switch shows the first, while the
    // second decides whether it can be used, so a feature that is not allowed is greyed out
    // together with its label.
    const bool allowed = Features::allowed(Feature::makeRoom);
    m_makeRoom.toggle->setEnabled(allowed);
    m_makeRoom.label->setEnabled(allowed);
}
