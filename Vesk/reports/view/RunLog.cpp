/*
 * Shows what a run did as a body of labels inside a collapsible group. setRun() and a change of
 * the fuel unit both lead to refresh(), which takes a snapshot of the run and calls rebuild() only
 * when it differs from the one last shown. rebuild() throws the whole body away and makes it anew.
 */
#include "reports/view/RunLog.h"

#include "app/Fuel.h"
#include "reports/RunTexts.h"
#include "ui/Disclosure.h"
#include "reports/view/RunStyle.h"
#include "platform/Defaults.h"
#include "platform/Workspace.h"
#include "ui/LinkButton.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// At most `lines` lines of the text, as the label would wrap it at 60 characters.
QString firstLines(const QString& text, int lines)
{
    const QStringList all = text.split(QLatin1Char('\n'));
    // Only newlines count, not wrapped lines. With a limit of 2, "a\nb\nc" becomes "a\nb…" while
    // "a\nb" comes back whole; a newline at the end counts as one more, empty line.
    if (all.size() <= lines) return text;
    return all.mid(0, lines).join(QLatin1Char('\n')) + QStringLiteral("…");
}

}  // namespace

RunLog::RunLog(const Run& run, QWidget* parent) : QWidget(parent), m_run(run)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_group = new Disclosure(RunStyle::label(QStringLiteral("Log"), RunStyle::caption(font())), this);
    column->addWidget(m_group);
    Defaults::shared().watch(Fuel::unitKey, this, [this](const QString&) {
        // The unit is passed to the summary apart from the snapshot, so without this reset
        // refresh() would find nothing changed and keep the old summary line.
        m_shown.reset();
        refresh();
    });
    refresh();
}

QString RunLog::summary(const Run& run) { return RunTexts::summary(RunSnapshot::of(run), Fuel::inTokens()); }

void RunLog::setRun(const Run& run)
{
    m_run = run;
    refresh();
}

void RunLog::refresh()
{
    const RunSnapshot run = RunSnapshot::of(m_run);
    // m_shown is empty at first, and an empty optional equals no snapshot, so the first call
    // always builds.
    if (m_shown == run) return;
    m_shown = run;
    rebuild(run);
}

void RunLog::showFolder() const { Workspace::shared().reveal(m_run.dir()); }

void RunLog::rebuild(const RunSnapshot& run)
{
    // Deleting the widget also takes it out of the group's layout and destroys its labels; on the
    // first build the pointer is null, which delete ignores.
    delete m_body;
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    const QFont caption = RunStyle::caption(font());
    for (const Run::LogEntry& entry : run.log) {
        auto* call = RunStyle::label(firstLines(entry.call, 2), RunStyle::scaled(caption, 1.0, QFont::Medium));
        call->setWordWrap(true);
        auto* answer = RunStyle::label(firstLines(entry.result, 12), RunStyle::mono(font()),
                                       entry.error ? RunStyle::red() : ToneColor::secondary());
        answer->setWordWrap(true);
        answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* pair = new QVBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(call);
        pair->addWidget(answer);
        column->addLayout(pair);
    }
    if (run.log.isEmpty()) column->addWidget(RunStyle::label(QStringLiteral("No tool calls."), caption, ToneColor::secondary()));
    auto* line = RunStyle::label(RunTexts::summary(run, Fuel::inTokens()), caption, RunStyle::tertiary());
    line->setObjectName(QStringLiteral("summary"));
    column->addWidget(line);
    if (run.errorText) {
        auto* error = RunStyle::label(*run.errorText, RunStyle::mono(font()), RunStyle::red());
        error->setWordWrap(true);
        error->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(error);
    }
    auto* folder = new LinkButton(QStringLiteral("Show run folder in File Manager"), LinkButton::Ink::link);
    folder->setFont(caption);
    connect(folder, &QAbstractButton::clicked, this, &RunLog::showFolder);
    column->addWidget(folder, 0, Qt::AlignLeft);
    m_group->content()->addWidget(m_body);
}
