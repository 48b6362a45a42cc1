#pragma once
#include "app/SettingsPane.h"

#include <QObject>
#include <optional>

// Which pane the settings window shows. Any part of the program opens the
// window at a pane by setting `pane` on the shared navigator, then opening it.
// The command line sets `first` before the navigator exists; the navigator
// starts at it, or at the general pane when it is empty. Nothing is kept
// between runs. Main thread only.
class SettingsNav : public QObject {
    Q_OBJECT
public:
    static std::optional<SettingsPane>& first();
    static SettingsNav& shared();

    explicit SettingsNav(QObject* parent = nullptr);

    // None: no sidebar row is picked, and the form shows the general pane.
    std::optional<SettingsPane> pane() const { return m_pane; }
    void setPane(std::optional<SettingsPane> pane);

Q_SIGNALS:
    void paneChanged();

private:
    std::optional<SettingsPane> m_pane;
};
