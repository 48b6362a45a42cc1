#pragma once
#include "reports/RunSnapshot.h"

#include <QStringList>
#include <QWidget>

class Disclosure;
class QLabel;
class QTimer;

// A run's tool steps under a collapsed "<n> steps" title; empty without steps.
// While the run works it reads its steps again every second.
class StepList : public QWidget {
    Q_OBJECT
public:
    explicit StepList(const Run& run, QWidget* parent = nullptr);

    void setRun(const Run& run);
    // Reads the run's steps again.
    void refresh();

    QStringList steps() const { return m_steps; }
    QString title() const;
    bool ticking() const;
    Disclosure* disclosure() const { return m_group; }

private:
    void rebuild();

    Run m_run;
    QStringList m_steps;
    Disclosure* m_group = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_lines = nullptr;
    QTimer* m_timer = nullptr;
};
