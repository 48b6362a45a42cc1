#pragma once
#include "usage/UsageReport.h"

#include <QList>
#include <QWidget>

class BarRow;
class IconLabel;
class QLabel;
class QVBoxLayout;
class TokenChart;

// The tokens counted in the transcripts: where they come from, whether the
// breakdowns add up, the grand total, the token kinds, the days and the
// ranked sources, projects and models.
class TokenDetailView : public QWidget {
    Q_OBJECT
public:
    explicit TokenDetailView(QWidget* parent = nullptr);
    void update(const UsageReport& report);

    IconLabel* source() const { return m_source; }
    IconLabel* tieOut() const { return m_tieOut; }
    QLabel* title() const { return m_title; }
    IconLabel* verdict() const { return m_verdict; }
    QLabel* total() const { return m_total; }
    QLabel* kindCell(int row, int column) const { return m_kinds[row * 4 + column]; }
    TokenChart* byDay() const { return m_byDay; }
    // The rows of "Where from", "Projects" and "Models".
    QList<BarRow*> rows(int breakdown) const { return m_rows[breakdown]; }

private:
    IconLabel* m_source;
    IconLabel* m_tieOut;
    QLabel* m_title;
    IconLabel* m_verdict;
    QLabel* m_total;
    QList<QLabel*> m_kinds;
    TokenChart* m_byDay;
    QList<QVBoxLayout*> m_boxes;
    QList<QList<BarRow*>> m_rows;
};
