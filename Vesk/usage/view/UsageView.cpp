/*
 * Builds the page once, then shows one of three states from the usage model: the sections when
 * there is a report, the error when there is none but an error is set, and the progress bar when
 * there is neither. Five model signals lead to refresh, which reads the whole state anew, so their
 * order does not matter. The activity section works from its own model and is not touched by
 * refresh.
 */
#include "usage/view/UsageView.h"

#include "usage/ActivityModel.h"
#include "usage/UsageModel.h"
#include "usage/view/ActivitySection.h"
#include "usage/view/IconLabel.h"
#include "usage/view/LimitsSection.h"
#include "usage/view/TokenSection.h"
#include "usage/view/UsageStyle.h"

#include <QLabel>
#include <QVBoxLayout>

// A model made here is a child of the view and goes with it; one passed in is not taken over and
// has to outlive the view.
UsageView::UsageView(UsageModel& model, ActivityModel* activity, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_activity(activity ? activity : new ActivityModel(nullptr, this))
{
    setAccessibleName(QStringLiteral("Usage"));
    setMinimumSize(520, 420);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the page's width steady as its height changes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    m_updating = new IconLabel(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Updating…"), 0.85, page);
    // Hands the label its own symbol and text back, only to set the tone.
    m_updating->set(m_updating->symbol(), m_updating->text(), UsageStyle::Tone::tertiary);
    column->addWidget(m_updating, 0, Qt::AlignLeft);

    // One widget around all the sections lets refresh show or hide them in a single call.
    m_sections = new QWidget(page);
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(18);
    m_limits = new LimitsSection(m_model, m_sections);
    sections->addWidget(m_limits);
    m_tokens = new TokenSection(m_model, m_sections);
    sections->addWidget(m_tokens);
    sections->addSpacing(6);
    sections->addWidget(UsageStyle::divider(m_sections));
    sections->addSpacing(6);
    m_activitySection = new ActivitySection(*m_activity, m_sections);
    sections->addWidget(m_activitySection);
    column->addWidget(m_sections);

    m_error = new QLabel(page);
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    UsageStyle::style(m_error, UsageStyle::Text::body, -1, UsageStyle::Tone::red);
    column->addWidget(m_error);

    m_progress = UsageStyle::progress(QStringLiteral("Reading your transcripts…"), page);
    column->addWidget(m_progress);
    column->addStretch(1);
    // The page must have its layout before it is handed over; the scroll area owns it from here
    // on.
    setWidget(page);

    // The list compiles only while all five signals have the same signature.
    for (auto signal : {&UsageModel::reportChanged, &UsageModel::loadingChanged, &UsageModel::checkingChanged,
                        &UsageModel::errorChanged, &UsageModel::periodChanged})
        connect(&m_model, signal, this, &UsageView::refresh);
    // Signals tell of changes only, so the first state is drawn by hand.
    refresh();
}

void UsageView::refresh()
{
    const auto& report = m_model.report();
    // Reading again with a report at hand shows this line above the old figures; without a report
    // the progress bar stands in for it.
    m_updating->setVisible(report && (m_model.loading() || m_model.checking()));
    m_sections->setVisible(bool(report));
    m_error->setVisible(!report && m_model.error());
    // The error is optional and is read only once known to be set. With a report on the page it is
    // not shown here.
    if (!report && m_model.error()) m_error->setText(*m_model.error());
    m_progress->setVisible(!report && !m_model.error());
    // Kept current while hidden, so the page comes back as the model is.
    m_limits->update(report ? report->limits : std::nullopt);
    // Without a report the token section keeps its last content, hidden along with the other
    // sections.
    if (report) m_tokens->update(*report);
}
