/*
 * Declares a form over a Location object, with accessors that expose its widgets and the last
 * snapshot shown.
 */
#pragma once
#include "settings/DataPanes.h"
#include "settings/view/PaneForm.h"

class FormSection;
class Location;
class QLabel;
class QPushButton;

// The Location pane: whether this computer's location is shared with the agents.
class LocationPane : public PaneForm {
    Q_OBJECT
public:
    explicit LocationPane(Location& location, QWidget* parent = nullptr);
    void refresh() override;

    const DataPanes::LocationRows& shown() const { return m_shown; }
    QLabel* label() const { return m_label; }
    QPushButton* allowButton() const { return m_allow; }
    const Toggle& shareToggle() const { return m_share; }

private:
    // Held by reference, so it must outlive the pane.
    Location& m_location;
    // Replaced by each refresh(); a reference taken from shown() sees the new content.
    DataPanes::LocationRows m_shown;
    FormSection* m_section;
    QLabel* m_label;
    QWidget* m_allowRow;
    QPushButton* m_allow;
    Toggle m_share;
};
