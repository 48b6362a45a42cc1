#include "usage/view/TokenChart.h"

#include "ui/PaletteFollow.h"
#include "usage/view/UsageStyle.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>

TokenChart::TokenChart(int height, QWidget* parent) : QChartView(parent)
{
    auto* chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 8, 0, 0));  // room for the top label
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->hide();
    m_x = new QBarCategoryAxis(chart);
    m_y = new QCategoryAxis(chart);
    m_y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_x->setGridLineVisible(false);
    colourAxes();
    chart->addAxis(m_x, Qt::AlignBottom);
    chart->addAxis(m_y, Qt::AlignLeft);
    // The view's own first chart is let go by setChart, not deleted.
    QChart* first = this->chart();
    setChart(chart);
    delete first;
    setRenderHint(QPainter::Antialiasing);
    setFixedHeight(height);
    setFrameShape(QFrame::NoFrame);
    // A picture, not a control: nothing in it answers a key, so Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("background: transparent"));
    PaletteFollow::follow(this, [this] { colourAxes(); });
}

void TokenChart::colourAxes()
{
    // The sheet that clears our background clears the window colour in our
    // palette too, so the appearance is read from the widget we sit in.
    const QWidget* host = parentWidget() ? parentWidget() : this;
    QColor grid = host->palette().color(QPalette::WindowText);
    grid.setAlphaF(0.12);
    const QColor labels = UsageStyle::secondary(host);
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(m_x), static_cast<QAbstractAxis*>(m_y)}) {
        axis->setLabelsFont(UsageStyle::font(this, UsageStyle::Text::caption));
        axis->setLabelsColor(labels);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
}

void TokenChart::setTop(double top)
{
    m_marks = ChartMarks::marks(top);
    for (const QString& label : m_y->categoriesLabels()) m_y->remove(label);
    // Categories need distinct labels; a mark without one gets blanks of its own.
    QString blank;
    for (const ChartMarks::Mark& mark : m_marks) {
        const QString label = mark.label.isEmpty() ? (blank += QLatin1Char(' ')) : mark.label;
        m_y->append(label, mark.value);
    }
    m_y->setStartValue(0);
    m_y->setRange(0, m_marks.last().value > 0 ? m_marks.last().value : 1);
}
