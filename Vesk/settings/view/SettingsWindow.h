#pragma once
#include <QWidget>

class SettingsView;

// The one settings window of the process: made by the first open or toggle,
// hidden (never destroyed) when closed, and shown at the shared navigator's pane.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the window in front at SettingsNav::shared().pane(); a caller sets that first.
    static void open();
    // Closes it when it is the active window of the active application, else opens it.
    static void toggle();
    // The window, once made.
    static SettingsWindow* existing();

    SettingsWindow();
    SettingsView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SettingsView* m_view;
};
