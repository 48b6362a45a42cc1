#pragma once
#include <QWidget>

class HistoryModel;
class HistoryView;
class SessionsToggle;
class FillButton;

// The one "Claude History" window of the process: made by the first toggle,
// hidden (never destroyed) when closed, around the one history model.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the window and brings it forward, reloading the sessions; closes it
    // when it is the active window of the active application.
    static void toggle();
    // The window, once made.
    static HistoryWindow* existing();
    // The process's history model, made on first use.
    static HistoryModel& model();

    explicit HistoryWindow(HistoryModel& model);
    HistoryView* view() const { return m_view; }
    SessionsToggle* sessionsToggle() const { return m_toggle; }
    FillButton* fillButton() const { return m_fill; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    HistoryView* m_view;
    SessionsToggle* m_toggle;
    FillButton* m_fill;
};
