#pragma once
#include "usage/ChartMarks.h"

#include <QChartView>
#include <QList>

class QBarCategoryAxis;
class QCategoryAxis;

// A bar chart of token counts whose y labels are compact numbers: the marks
// come from ChartMarks and stand as categories of the y axis.
class TokenChart : public QChartView {
    Q_OBJECT
public:
    TokenChart(int height, QWidget* parent = nullptr);
    QBarCategoryAxis* xAxis() const { return m_x; }
    QCategoryAxis* yAxis() const { return m_y; }
    // Sets the y axis from 0 to the top mark at or above `top`.
    void setTop(double top);
    QList<ChartMarks::Mark> marks() const { return m_marks; }

private:
    void colourAxes();
    QBarCategoryAxis* m_x;
    QCategoryAxis* m_y;
    QList<ChartMarks::Mark> m_marks;
};
