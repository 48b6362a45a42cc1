/*
 * Shows a run's steps as one line each inside a collapsible group. Both setRun and a one-second
 * timer end in refresh, which takes a new snapshot of the run, starts or stops the timer by
 * whether the run still ticks, and rebuilds the lines only when the steps differ from those shown.
 */
#include "reports/view/StepList.h"

#include "reports/RunTexts.h"
#include "ui/Disclosure.h"
#include "reports/view/RunStyle.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One line, cut in the middle when it does not fit.
class MiddleCut final : public QLabel {
public:
    MiddleCut(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
    {
        setToolTip(text);
        setMinimumWidth(40);
        // Ignored keeps the text's own width out of the layout, so a long step cannot widen the
        // panel.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cut from m_full, not from text(), which may already be cut; so widening brings the words
        // back.
        QString one = m_full;
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        setText(fontMetrics().elidedText(one, Qt::ElideMiddle, width()));
    }

private:
    QString m_full;
};

}  // namespace

StepList::StepList(const Run& run, QWidget* parent) : QWidget(parent), m_run(run)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = RunStyle::label({}, RunStyle::caption(font()));
    m_group = new Disclosure(m_title, this);
    column->addWidget(m_group);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &StepList::refresh);
    refresh();
}

void StepList::setRun(const Run& run)
{
    m_run = run;
    refresh();
}

QString StepList::title() const { return RunTexts::stepsTitle(m_steps.size()); }

bool StepList::ticking() const { return m_timer->isActive(); }

void StepList::refresh()
{
    const RunSnapshot run = RunSnapshot::of(m_run);
    if (RunTexts::ticks(run)) {
        // Starting a running timer would begin its second anew, so it is left alone.
        if (!m_timer->isActive()) m_timer->start();
    } else {
        m_timer->stop();
    }
    // m_lines is null until the first rebuild, so a run without steps still gets through once and
    // hides the widget.
    if (run.steps == m_steps && m_lines) return;
    m_steps = run.steps;
    rebuild();
}

void StepList::rebuild()
{
    setVisible(!m_steps.isEmpty());
    m_title->setText(title());
    m_group->toggle()->setAccessibleName(title());
    delete m_lines;
    m_lines = new QWidget;
    auto* lines = new QVBoxLayout(m_lines);
    lines->setContentsMargins(0, 4, 0, 0);
    lines->setSpacing(4);
    for (const QString& step : m_steps) {
        auto* line = new MiddleCut(step, m_lines);
        line->setFont(RunStyle::caption(font()));
        ToneColor::follow(line, ToneColor::secondary());
        lines->addWidget(line);
    }
    m_group->content()->addWidget(m_lines);
}
