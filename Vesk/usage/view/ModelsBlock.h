#pragma once
#include "usage/ActivityModels.h"

#include <QList>
#include <QWidget>

class ActivityModel;
class LegendItem;
class ModelRow;
class QLabel;
class QPushButton;
class QStackedBarSeries;
class QVBoxLayout;
class TokenChart;

// The Activity section's models: tokens by day in two stacked series (current
// and previous models, or the pinned model and everything else), their
// totals, and the table whose rows pin a model.
class ModelsBlock : public QWidget {
    Q_OBJECT
public:
    ModelsBlock(ActivityModel& model, QWidget* parent = nullptr);
    void update(const ActivityReport& report);

    QLabel* title() const { return m_title; }
    QPushButton* allModels() const { return m_allModels; }
    TokenChart* chart() const { return m_chart; }
    QStackedBarSeries* series() const { return m_series; }
    QList<LegendItem*> legend() const { return {m_first, m_second}; }
    QList<ModelRow*> rows() const { return m_rows; }

private:
    ActivityModel& m_model;
    QLabel* m_title;
    QPushButton* m_allModels;
    TokenChart* m_chart;
    QStackedBarSeries* m_series = nullptr;
    LegendItem* m_first;
    LegendItem* m_second;
    QVBoxLayout* m_table;
    QList<ModelRow*> m_rows;
};
