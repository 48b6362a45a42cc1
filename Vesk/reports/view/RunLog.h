#pragma once
#include "reports/RunSnapshot.h"

#include <QWidget>

class Disclosure;
class QLabel;

// A run's tool calls and answers under a collapsed "Log" title, with the run's
// summary line, its error output and a way to its folder.
class RunLog : public QWidget {
    Q_OBJECT
public:
    explicit RunLog(const Run& run, QWidget* parent = nullptr);

    // The summary line in the unit the user chose for fuel.
    static QString summary(const Run& run);

    void setRun(const Run& run);
    void refresh();
    Disclosure* disclosure() const { return m_group; }
    // Shows the run folder in the file manager.
    void showFolder() const;

private:
    void rebuild(const RunSnapshot& run);

    Run m_run;
    std::optional<RunSnapshot> m_shown;
    Disclosure* m_group = nullptr;
    QWidget* m_body = nullptr;
};
