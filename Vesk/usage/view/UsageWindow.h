#pragma once
#include <QWidget>

class UsageModel;
class UsageView;

// The one Usage window of the process: made by the first toggle, hidden (never
// destroyed) when closed, around the one usage model.
class UsageWindow : public QWidget {
    Q_OBJECT
public:
    // Closes the window when it is the active window of the active application;
    // otherwise shows it in front and starts a limit check and the refresh.
    static void toggle();
    // The window, once made.
    static UsageWindow* existing();
    // The process's usage model, made on first use.
    static UsageModel& model();

    explicit UsageWindow(UsageModel& model);
    UsageView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UsageView* m_view;
};
