#pragma once
#include <QKeySequence>
#include <QToolButton>

class HistoryModel;

// The button at the leading end of the history window's toolbar row that
// shows and hides the sessions column (Ctrl+Meta+S), for this showing only.
class SessionsToggle : public QToolButton {
    Q_OBJECT
public:
    static QKeySequence keys();
    // "Hide the sessions (…)" while all columns show, else "Show the sessions (…)".
    static QString tooltipFor(bool allColumns);

    explicit SessionsToggle(HistoryModel& model, QWidget* parent = nullptr);
    void flip();

private:
    void refresh();
    HistoryModel& m_model;
};
