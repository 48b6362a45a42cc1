#pragma once
#include "usage/UsageReport.h"

#include <QWidget>

class HistoryChart;
class IconLabel;
class Segments;
class TokenDetailView;
class UsageModel;

// The period picker, the limit history, and the token detail for the periods
// /usage can check (a note saying why not for the others).
class TokenSection : public QWidget {
    Q_OBJECT
public:
    explicit TokenSection(UsageModel& model, QWidget* parent = nullptr);
    void update(const UsageReport& report);

    Segments* picker() const { return m_picker; }
    HistoryChart* history() const { return m_history; }
    TokenDetailView* detail() const { return m_detail; }
    IconLabel* notCounted() const { return m_notCounted; }

private:
    UsageModel& m_model;
    Segments* m_picker;
    HistoryChart* m_history;
    TokenDetailView* m_detail;
    IconLabel* m_notCounted;
};
