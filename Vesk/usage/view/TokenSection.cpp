/*
 * Stacks the period picker, the history chart and, below a divider, either the token detail or a
 * note in its place. A picked period goes straight to the model, not to the widgets; they follow
 * when update is next called and reads the period back from the model.
 */
#include "usage/view/TokenSection.h"

#include "usage/TokenDetail.h"
#include "usage/UsageModel.h"
#include "usage/view/HistoryChart.h"
#include "usage/view/IconLabel.h"
#include "ui/Segments.h"
#include "usage/view/TokenDetailView.h"
#include "usage/view/UsageStyle.h"

#include <QVBoxLayout>

TokenSection::TokenSection(UsageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_picker = new Segments(TokenDetail::periods(), this);
    connect(m_picker, &Segments::picked, &m_model, &UsageModel::setPeriod);
    column->addWidget(m_picker, 0, Qt::AlignLeft);
    m_history = new HistoryChart(this);
    column->addWidget(m_history);
    column->addSpacing(6);
    column->addWidget(UsageStyle::divider(this));
    column->addSpacing(6);
    m_detail = new TokenDetailView(this);
    column->addWidget(m_detail);
    m_notCounted = new IconLabel(QStringLiteral("info.circle"), QString(), 0.85, this);
    m_notCounted->setWrap(true);
    column->addWidget(m_notCounted);
}

void TokenSection::update(const UsageReport& report)
{
    const QString period = m_model.period();
    m_picker->setCurrent(period);
    // A report without a history is drawn as an empty list of readings.
    m_history->update(report.history.value_or(QList<UsageReport::Reading>()), report.limits, period);
    // The model's period decides, so the note follows the picker at once.
    const bool detail = TokenDetail::showsDetail(period);
    m_detail->setVisible(detail);
    m_notCounted->setVisible(!detail);
    // The detail is filled only while it shows. Hidden, it keeps its older figures, and the call
    // that shows it again also refreshes them.
    if (detail) m_detail->update(report);
    else {
        const auto trust = TokenDetail::tokenTrust(period);
        m_notCounted->set(trust.icon, TokenDetail::notCounted(period));
    }
}
