/*
 * Shows token use per day as stacked bars of two series, with a legend and a table of models.
 * update() rebuilds the bars and sets the legend and rows in place, using the report and the
 * pinned name held by the model. Clicks on a row or on the button change only that pin; they
 * redraw nothing here themselves, and the next update() reads the result.
 */
#include "usage/view/ModelsBlock.h"

#include "usage/ActivityModel.h"
#include "usage/view/LegendItem.h"
#include "usage/view/ModelRow.h"
#include "usage/view/TokenChart.h"
#include "usage/view/UsageStyle.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>

namespace {

QColor colourOf(const QWidget* w, ActivityModels::Tint tint)
{
    switch (tint) {
    case ActivityModels::Tint::blue: return UsageStyle::blue(w);
    case ActivityModels::Tint::teal: return UsageStyle::teal(w);
    case ActivityModels::Tint::gray: return UsageStyle::gray(w);
    }
    // Reached only for a value outside the enum.
    return UsageStyle::blue(w);
}

}  // namespace

ModelsBlock::ModelsBlock(ActivityModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    UsageStyle::style(m_title, UsageStyle::Text::headline);
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_allModels = new QPushButton(QStringLiteral("All models"), this);
    m_allModels->setFlat(true);
    m_allModels->setCursor(Qt::PointingHandCursor);
    m_allModels->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); border: none; padding: 0; }"));
    // An empty pin stands for no single model being chosen.
    connect(m_allModels, &QPushButton::clicked, this, [this] { m_model.setPinned(std::nullopt); });
    header->addWidget(m_allModels, 0, Qt::AlignBaseline);
    column->addLayout(header);

    m_chart = new TokenChart(140, this);
    m_chart->xAxis()->setVisible(false);
    column->addWidget(m_chart);

    auto* legend = new QHBoxLayout;
    legend->setSpacing(28);
    m_first = new LegendItem(this);
    m_second = new LegendItem(this);
    legend->addWidget(m_first, 0, Qt::AlignTop);
    legend->addWidget(m_second, 0, Qt::AlignTop);
    legend->addStretch(1);
    column->addLayout(legend);

    m_table = new QVBoxLayout;
    m_table->setSpacing(0);
    // The header row is not kept in m_rows, so matching the number of rows in update() cannot
    // remove it.
    m_table->addWidget(new ModelRow(true, this));
    column->addLayout(m_table);
}

void ModelsBlock::update(const ActivityReport& report)
{
    // Read once, so that the chart and the table are worked out for the same pin.
    const std::optional<QString> pinned = m_model.pinned();
    const ActivityModels::Chart c = ActivityModels::chart(report, pinned);
    m_title->setText(c.title);
    m_allModels->setVisible(c.allModelsButton);

    QChart* chart = m_chart->chart();
    // This deletes the old series along with its bar sets, so m_series must not be used again
    // until it is set below.
    chart->removeAllSeries();
    auto* first = new QBarSet(c.first.name);
    auto* second = new QBarSet(c.second.name);
    QColor one = colourOf(this, c.first.tint);
    // The opacity applies to the bars alone; the legend further down gets the plain tint.
    one.setAlphaF(c.first.chartOpacity);
    QColor two = colourOf(this, c.second.tint);
    two.setAlphaF(c.second.chartOpacity);
    first->setColor(one);
    second->setColor(two);
    first->setBorderColor(Qt::transparent);
    second->setBorderColor(Qt::transparent);
    QStringList days;
    qint64 top = 0;
    // Bars come in pairs, the first series' and then the second's for the same day. Counts of 30,
    // 12, 5 and 0 make two days, with 30 and 5 in the first set, 12 and 0 in the second, and a top
    // of 42. An unpaired last bar is left out.
    for (qsizetype i = 0; i + 1 < c.bars.size(); i += 2) {
        *first << double(c.bars[i].n);
        *second << double(c.bars[i + 1].n);
        days << c.bars[i].day;
        // The bars are stacked, so the axis must reach the sum of a pair, not its larger part.
        top = std::max(top, c.bars[i].n + c.bars[i + 1].n);
    }
    m_series = new QStackedBarSeries(chart);
    // The series takes ownership of the sets. They are stacked in the order they are appended, the
    // first at the bottom.
    m_series->append(first);
    m_series->append(second);
    m_series->setBarWidth(0.8);
    chart->addSeries(m_series);
    m_chart->xAxis()->setCategories(days);
    m_chart->setTop(double(top));
    // Attaching works only after the series has joined the chart that holds the axes.
    m_series->attachAxis(m_chart->xAxis());
    m_series->attachAxis(m_chart->yAxis());

    m_first->set(c.first.name, c.first.total, colourOf(this, c.first.tint));
    m_second->set(c.second.name, c.second.total, colourOf(this, c.second.tint));

    const QList<ActivityModels::Row> rows = ActivityModels::rows(report, pinned);
    while (m_rows.size() > rows.size()) delete m_rows.takeLast();
    // Rows are reused by position and connected once, when they are made; connecting in the loop
    // below would send a tap several times.
    while (m_rows.size() < rows.size()) {
        auto* row = new ModelRow(false, this);
        connect(row, &ModelRow::tapped, this, [this](const ActivityModels::Row& r) {
            // The pin is read at the time of the tap, not when the row was made, so the new pin
            // follows from the current one.
            m_model.setPinned(ActivityModels::tapped(r, m_model.pinned()));
        });
        m_table->addWidget(row);
        m_rows.append(row);
    }
    // Reused rows may now stand for another model, so each one is set again.
    for (qsizetype i = 0; i < rows.size(); ++i) m_rows[i]->set(rows[i]);
}
