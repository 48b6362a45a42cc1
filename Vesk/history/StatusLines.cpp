/*
 * Supplies the wording and marks of the live status panel. A row's state picks its symbol, tint
 * and opacity, and separately its status word; both are joined with the title into one line. The
 * functions hold no state and depend only on their arguments.
 */
#include "history/StatusLines.h"

namespace StatusLines {

using State = StatusRow::State;

Mark mark(State state)
{
    switch (state) {
    case State::pending: return {QStringLiteral("circle"), Mark::Tint::ink, 0.4};
    // The empty symbol is the signal: dots() reads it and reports working dots instead of an icon.
    case State::working: return {{}, Mark::Tint::orange, 1.0};
    case State::stopped: return {QStringLiteral("pause.circle"), Mark::Tint::ink, 0.5};
    case State::done: return {QStringLiteral("checkmark.circle.fill"), Mark::Tint::green, 1.0};
    case State::failed: return {QStringLiteral("xmark.circle.fill"), Mark::Tint::red, 1.0};
    }
    return {};
}

QString label(const StatusRow& row)
{
    QString word;
    switch (row.state) {
    // Returns at once, so a pending row never gets a duration.
    case State::pending: return QStringLiteral("to do");
    case State::working: word = QStringLiteral("working"); break;
    case State::stopped: word = QStringLiteral("stopped"); break;
    case State::done: word = QStringLiteral("done"); break;
    case State::failed: word = QStringLiteral("failed"); break;
    }
    // With a duration of 4s a done row reads "done · 4s"; without one the bare word remains.
    if (const auto took = row.took()) return word + QStringLiteral(" \u00b7 ") + *took;
    return word;
}

Line line(const StatusRow& row)
{
    // Only done is struck through; failed and stopped rows keep a plain title.
    return {row.title, mark(row.state), row.state == State::done, label(row)};
}

QList<Line> lines(const QList<StatusRow>& rows)
{
    QList<Line> out;
    out.reserve(rows.size());
    for (const StatusRow& row : rows) out << line(row);
    return out;
}

QString menuLabel(const std::optional<StatusSession>& session)
{
    return session ? session->title : QStringLiteral("Pick a session");
}

QString header(bool tasks)
{
    return tasks ? QStringLiteral("Task") : QStringLiteral("Step");
}

QString earlier(int count)
{
    // Zero or less gives an empty text, so no "0 earlier steps done" appears.
    if (count < 1) return {};
    return QString::number(count) + QStringLiteral(" earlier steps done");
}

QString empty(bool followed)
{
    return followed ? QStringLiteral("Nothing yet this turn.") : QStringLiteral("No Claude Code session found.");
}

QString footnote(bool tasks)
{
    return tasks ? QStringLiteral("Its task list, live.")
                 : QStringLiteral("No task list in this session: these are its steps this turn, live.");
}

}  // namespace StatusLines
