/*
 * Draws limit readings as lines over a time axis, with a percentage axis from 0 to 100 and a
 * caption below. The constructor builds the chart, axes and labels once; update() works out the
 * plot and keeps it with its period, and draw() turns the two into ticks and series. Because the
 * plot is kept, a resize can redraw it at a finer resolution without being handed the readings
 * again.
 */
#include "usage/view/HistoryChart.h"

#include "base/Time.h"
#include "ui/PaletteFollow.h"
#include "usage/view/UsageStyle.h"

#include <QChart>
#include <QChartView>
#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    auto* title = new QLabel(LimitHistory::kTitle, this);
    UsageStyle::style(title, UsageStyle::Text::headline);
    column->addWidget(title);

    m_chart = new QChart;
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->legend()->setFont(UsageStyle::font(this, UsageStyle::Text::caption));
    // Marks on whole days (hours, months), labelled where each begins.
    m_x = new QCategoryAxis(m_chart);
    // Puts a label at its tick's value; by default it would sit in the middle of the stretch
    // between two ticks.
    m_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_y = new QValueAxis(m_chart);
    m_y->setRange(0, 100);
    m_y->setLabelFormat(QStringLiteral("%d"));
    // Five ticks over 0 to 100 fall on 0, 25, 50, 75 and 100, so the whole-number format loses
    // nothing.
    m_y->setTickCount(5);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_x), static_cast<QAbstractAxis*>(m_y)})
        axis->setLabelsFont(UsageStyle::font(this, UsageStyle::Text::caption));
    m_chart->addAxis(m_x, Qt::AlignBottom);
    m_chart->addAxis(m_y, Qt::AlignLeft);
    // The view takes ownership of the chart, and the chart owns the axes added to it.
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(160);
    m_view->setFrameShape(QFrame::NoFrame);
    // A picture, not a control: nothing in it answers a key, so Tab passes it by.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAccessibleName(LimitHistory::kTitle);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    column->addWidget(m_view);
    // The chart's items do not take their colours from the widget's palette, so they are set by
    // hand, all in this one callback. The grid and axis lines share the text colour at 12%
    // opacity.
    PaletteFollow::follow(this, [this] {
        m_chart->legend()->setLabelColor(palette().color(QPalette::WindowText));
        QColor grid = palette().color(QPalette::WindowText);
        grid.setAlphaF(0.12);
        for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_x), static_cast<QAbstractAxis*>(m_y)}) {
            axis->setLabelsColor(UsageStyle::secondary(this));
            axis->setGridLineColor(grid);
            axis->setLinePenColor(grid);
        }
    });

    m_caption = new QLabel(this);
    m_caption->setWordWrap(true);
    UsageStyle::style(m_caption, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    column->addWidget(m_caption);
}

void HistoryChart::update(const QList<UsageReport::Reading>& history, const std::optional<UsageReport::Limits>& current,
                            const QString& period)
{
    // The plot must be stored before draw(), which reads only the members.
    m_plot = LimitHistory::plot(history, current, period, Time::now());
    m_period = period;
    m_caption->setText(LimitHistory::caption(m_plot.first));
    draw();
}

void HistoryChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // More columns can show more points; fewer need no redraw to stay quick.
    if (m_view->width() > m_columns) draw();
}

void HistoryChart::draw()
{
    // Remembers the width this drawing was made for, and resizeEvent() compares against it. Drawn
    // at 600, a shrink to 500 keeps the 600-column lines and a later growth to 700 draws again.
    // The floor of 100 covers a view that has hardly any width yet.
    m_columns = std::max(m_view->width(), 100);
    m_chart->removeAllSeries();
    // The old categories go first: the axis refuses a repeated label or a value not above the last
    // one, so leftovers would block the new ticks. The loop runs over a copy of the labels, so
    // removing is fine.
    for (const QString& label : m_x->categoriesLabels()) m_x->remove(label);
    const double from = double(m_plot.range.from.toMSecsSinceEpoch());
    m_x->setStartValue(from);
    for (const LimitHistory::Tick& tick : LimitHistory::ticks(m_period, m_plot.range)) m_x->append(tick.label, double(tick.at));
    // The range is set after the ticks, so that the axis spans the whole period and does not end
    // at the last tick.
    m_x->setRange(from, double(m_plot.range.to.toMSecsSinceEpoch()));
    for (const LimitHistory::Line& line : LimitHistory::lines(m_plot, m_columns)) {
        auto* series = new QLineSeries(m_chart);
        series->setName(line.name);
        series->replace(line.points);
        // A lone point (the current reading alone) still shows.
        series->setPointsVisible(line.points.size() == 1);
        // A series can be attached only to axes of the chart it already belongs to, so it is added
        // first.
        m_chart->addSeries(series);
        series->attachAxis(m_x);
        series->attachAxis(m_y);
    }
}
