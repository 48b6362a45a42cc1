#pragma once
#include "usage/LimitHistory.h"
#include "usage/UsageReport.h"

#include <QWidget>
#include <optional>

class QChart;
class QChartView;
class QCategoryAxis;
class QLabel;
class QValueAxis;

// The limit history: one line per limit window over the chosen period, the
// current reading at the right edge, and where the readings come from.
class HistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent = nullptr);
    void update(const QList<UsageReport::Reading>& history, const std::optional<UsageReport::Limits>& current,
                const QString& period);

    QChart* chart() const { return m_chart; }
    QCategoryAxis* xAxis() const { return m_x; }
    QValueAxis* yAxis() const { return m_y; }
    QLabel* caption() const { return m_caption; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw();

    QChartView* m_view;
    QChart* m_chart;
    QCategoryAxis* m_x;
    QValueAxis* m_y;
    QLabel* m_caption;
    LimitHistory::Plot m_plot;
    QString m_period;
    int m_columns = 0;
};
