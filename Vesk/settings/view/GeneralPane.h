/*
 * Declares the general settings form, whose toggles start out null so that refresh() can tell
 * which ones the constructor made.
 */
#pragma once
#include "settings/view/PaneForm.h"

class SettingsBindings;

// Look, units, clock, display switches and troubleshooting.
class GeneralPane : public PaneForm {
    Q_OBJECT
public:
    GeneralPane(SettingsBindings& bindings, QWidget* parent = nullptr);
    void refresh() override;

private:
    // Held by reference, so it must outlive the pane.
    SettingsBindings& m_bindings;
    Toggle m_floating{};
    Segments* m_theme;
    Segments* m_fuel;
    Picker m_clock{};
    Toggle m_sessionsOpen{};
    Toggle m_notes{};
    Toggle m_devTools{};
};
