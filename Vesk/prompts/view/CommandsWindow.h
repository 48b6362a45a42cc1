#pragma once
#include <QWidget>

class CommandsModel;
class CommandsView;

// The one "Vuzeze Zedireri" window of the process: made by the first toggle,
// hidden (never destroyed) when closed, around the one commands model, so the
// tab, the search and the lists stay between showings.
class CommandsWindow : public QWidget {
    Q_OBJECT
public:
    // Closes the window when it is the active window of the active application;
    // otherwise loads the commands document, reads Claude's menus and shows the
    // window in front.
    static void toggle();
    // The window, once made.
    static CommandsWindow* existing();
    // The window's model, made on first use and kept for the process.
    static CommandsModel& model();

    explicit CommandsWindow(CommandsModel& model);
    CommandsView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CommandsView* m_view;
};
