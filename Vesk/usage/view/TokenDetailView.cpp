/*
 * Shows one usage report as labels, a grid of token kinds, a bar chart of days and three ranked
 * lists. The constructor builds the fixed widgets empty, and update fills them, so it may run
 * again and again on the same view. Only the chart's series and the bar rows come and go with the
 * data. m_kinds is a flat list of a four by four grid, and m_boxes and m_rows run in step, one
 * entry for each breakdown.
 */
#include "usage/view/TokenDetailView.h"

#include "usage/TokenDetail.h"
#include "usage/UsageFormat.h"
#include "usage/view/BarRow.h"
#include "usage/view/IconLabel.h"
#include "usage/view/TokenChart.h"
#include "usage/view/UsageStyle.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Plain text keeps anything that looks like a tag in a text from being drawn as markup. A weight
// of -1 leaves the weight that belongs to the text kind.
QLabel* label(const QString& text, QWidget* parent, UsageStyle::Text kind, int weight = -1, UsageStyle::Tone tone = UsageStyle::Tone::primary)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    UsageStyle::style(l, kind, weight, tone);
    return l;
}

// The desktop's sans fonts draw digits of one width already.
QFont digits(QFont f)
{
    return f;
}

}  // namespace

TokenDetailView::TokenDetailView(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* source = new QHBoxLayout;
    source->setSpacing(14);
    m_source = new IconLabel(QStringLiteral("doc.text.magnifyingglass"), QString(), 0.85, this);
    m_tieOut = new IconLabel(QStringLiteral("checkmark.seal"), QString(), 0.85, this);
    source->addWidget(m_source);
    source->addWidget(m_tieOut);
    source->addStretch(1);
    column->addLayout(source);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = label(QString(), this, UsageStyle::Text::title3);
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addWidget(label(TokenDetail::kLive, this, UsageStyle::Text::caption, -1, UsageStyle::Tone::tertiary), 0, Qt::AlignBaseline);
    header->addStretch(1);
    m_verdict = new IconLabel(QStringLiteral("checkmark.seal"), QString(), 0.85, this);
    // This help is the same for every report, so it is set once here; the other two icon labels
    // get theirs in update.
    m_verdict->setToolTip(TokenDetail::kAddsUpHelp);
    header->addWidget(m_verdict);
    column->addLayout(header);

    m_total = new QLabel(this);
    QFont big = font();
    big.setPointSizeF(26);  // 34 points at the 96 dpi the desktop lays points out on
    big.setWeight(QFont::DemiBold);
    m_total->setFont(digits(big));
    column->addWidget(m_total);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    const QFont callout = UsageStyle::font(this, UsageStyle::Text::callout);
    // Cells are appended row by row, so the cell at row r and column c is m_kinds[r * 4 + c]: row
    // 2, column 1 is entry 9. Both update and kindCell count on this order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            auto* cell = new QLabel(this);
            cell->setFont(c == 1 || c == 2 ? digits(callout) : callout);
            if (c >= 2) UsageStyle::style(cell, UsageStyle::Text::callout, -1, UsageStyle::Tone::secondary);
            // Count and share are set to the right so that their digits line up down the column.
            if (c == 1 || c == 2) cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(cell, r, c);
            m_kinds.append(cell);
        }
    // Column 4 holds no cell; it takes the spare width, so the four real columns stay close
    // together.
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);

    auto* byDay = label(TokenDetail::kByDay, this, UsageStyle::Text::headline);
    byDay->setContentsMargins(0, 6, 0, 0);
    column->addWidget(byDay);
    m_byDay = new TokenChart(150, this);
    m_byDay->setAccessibleName(TokenDetail::kByDay);
    column->addWidget(m_byDay);

    for (int i = 0; i < 3; ++i) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        auto* title = label(QString(), this, UsageStyle::Text::headline);
        title->setContentsMargins(0, 6, 0, 0);
        // The title has to be the first item of its box, because update finds it with itemAt(0).
        // Bar rows are added after it.
        box->addWidget(title);
        column->addLayout(box);
        m_boxes.append(box);
        // An empty list for each box lets update index m_rows from its first run.
        m_rows.append(QList<BarRow*>());
    }

    auto* footer = label(TokenDetail::footer(), this, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    footer->setWordWrap(true);
    column->addWidget(footer);
}

// This name hides QWidget::update(), so a plain repaint request on this class must be written with
// the QWidget:: prefix.
void TokenDetailView::update(const UsageReport& report)
{
    const auto trust = TokenDetail::sourceTrust(report);
    m_source->set(trust.icon, trust.label);
    m_source->setToolTip(trust.help);
    const UsageFormat::TieOut tie = UsageFormat::requestsTieOut(report);
    m_tieOut->set(tie.icon, tie.label,
                  tie.color == UsageFormat::TieOut::Tint::orange ? UsageStyle::Tone::orange : UsageStyle::Tone::secondary);
    m_tieOut->setToolTip(tie.help);

    m_title->setText(TokenDetail::title(report));
    const TokenDetail::Verdict verdict = TokenDetail::addsUp(report.ties_out);
    m_verdict->set(verdict.icon, verdict.label, verdict.bad ? UsageStyle::Tone::red : UsageStyle::Tone::secondary);
    // The grand total is also handed to each bar row below, as the whole its count is set against.
    const qint64 grand = report.total.total();
    m_total->setText(UsageFormat::shortText(grand));

    const QList<TokenDetail::KindRow> kinds = TokenDetail::kinds(report);
    // The loop reads four entries whatever the report holds, so kinds() has to return at least
    // four.
    for (int r = 0; r < 4; ++r) {
        m_kinds[r * 4]->setText(kinds[r].label);
        m_kinds[r * 4 + 1]->setText(UsageFormat::shortText(kinds[r].count));
        m_kinds[r * 4 + 2]->setText(kinds[r].share);
        m_kinds[r * 4 + 3]->setText(kinds[r].note);
    }

    QChart* chart = m_byDay->chart();
    // This deletes the old series along with the bar set it owns. The two axes belong to the chart
    // and stay, ready for the new series.
    chart->removeAllSeries();
    const QList<TokenDetail::DayBar> days = TokenDetail::byDay(report);
    auto* set = new QBarSet(QStringLiteral("Tokens"));
    set->setColor(UsageStyle::accent(this));
    set->setBorderColor(Qt::transparent);
    QStringList labels;
    // Starts at zero, so a report without days passes 0 to setTop, while days of 3, 9 and 5 pass
    // 9.
    qint64 top = 0;
    for (const TokenDetail::DayBar& d : days) {
        *set << double(d.total);
        labels << d.label;
        top = std::max(top, d.total);
    }
    auto* series = new QBarSeries(chart);
    // The series takes ownership of the set, and addSeries then gives the series to the chart, so
    // nothing here is deleted by hand.
    series->append(set);
    series->setBarWidth(0.6);
    chart->addSeries(series);
    m_byDay->xAxis()->setCategories(labels);
    m_byDay->setTop(double(top));
    // An axis can be attached only once the series is in the chart, so these calls must stay after
    // addSeries. Without them the bars would not follow the categories or the range set by setTop.
    series->attachAxis(m_byDay->xAxis());
    series->attachAxis(m_byDay->yAxis());

    const QList<TokenDetail::Breakdown> breakdowns = TokenDetail::breakdowns(report);
    // Three breakdowns are expected, matching the three boxes made by the constructor.
    for (int i = 0; i < 3; ++i) {
        static_cast<QLabel*>(m_boxes[i]->itemAt(0)->widget())->setText(breakdowns[i].title);
        // A reference, so that adding and removing rows changes the kept list itself.
        QList<BarRow*>& rows = m_rows[i];
        const QList<TokenDetail::BarRow>& data = breakdowns[i].rows;
        while (rows.size() > data.size()) delete rows.takeLast();
        // Rows are reused and only the difference is made or deleted: going from 5 entries to 3
        // deletes the last two, going back appends two. A deleted widget leaves its layout by
        // itself.
        while (rows.size() < data.size()) {
            rows.append(new BarRow(this));
            m_boxes[i]->addWidget(rows.last());
        }
        for (qsizetype r = 0; r < data.size(); ++r) rows[r]->set(data[r].name, data[r].count, grand);
    }
}
