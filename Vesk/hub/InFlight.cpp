/*
 * Turns the runs of one team batch into the words and marks that show its progress. memberRun()
 * finds a member's run by name, atWork() collects the unfinished names from it, and spinning() and
 * leadText() both build on atWork(). member() takes the run and the current time from its caller
 * and does no search of its own.
 */
#include "hub/InFlight.h"

#include "hub/MissionPage.h"
#include "agents/ModelChoices.h"

namespace {
const QString middot = QStringLiteral(" · ");
}

std::optional<Run> InFlight::memberRun(const QString& name) const
{
    for (const Run& run : pulls)
        if (run.satellite() == name) return run;
    return std::nullopt;
}

QStringList InFlight::atWork() const
{
    QStringList out;
    for (const QString& name : team) {
        const std::optional<Run> run = memberRun(name);
        // A member without a run counts as at work, while one that failed or was stopped does not.
        if (!run || run->status == QLatin1String("working")) out << name;
    }
    return out;
}

bool InFlight::spinning() const
{
    return (report && report->status == QLatin1String("working")) || !atWork().isEmpty();
}

QString InFlight::leadText() const
{
    // A report being written wins over members still pulling, so the waiting text shows only
    // without it.
    if (report && report->status == QLatin1String("working")) {
        const QStringList steps = report->steps();
        QString text = QStringLiteral("writing the report");
        if (!steps.isEmpty()) text += middot + firstLine(steps.last());
        return text;
    }
    const QStringList waiting = atWork();
    if (waiting.isEmpty()) return QStringLiteral("the agents are done; the report didn't start");
    // For a team of three with one settled this reads "waiting for B, C · 1 of 3 done"; a failed
    // member counts as done here.
    return QStringLiteral("waiting for ") + waiting.join(QStringLiteral(", ")) + middot +
           QString::number(team.size() - waiting.size()) + QStringLiteral(" of ") + QString::number(team.size()) +
           QStringLiteral(" done");
}

InFlight::Member InFlight::member(const QString& name, const std::optional<Run>& run, const QDateTime& now,
                                  bool inTokens) const
{
    Member m;
    m.name = name;
    // Without a run the mark stays none, though the text equals that of a working run with no
    // steps yet.
    if (!run) {
        m.detail = QStringLiteral("starting…");
        return m;
    }
    m.steps = run->steps();
    if (const std::optional<QString> model = run->model()) m.model = QStringLiteral("on ") + ModelChoices::label(*model);
    if (run->status == QLatin1String("working")) {
        m.mark = Mark::working;
        m.detail = m.steps.isEmpty() ? QStringLiteral("starting…") : firstLine(m.steps.last());
        if (const std::optional<QDateTime> start = run->date()) m.clock = elapsed(*start, now);
    } else if (run->status == QLatin1String("done")) {
        m.mark = Mark::done;
        const qsizetype n = m.steps.size();
        m.detail = QStringLiteral("done · ") + QString::number(n) + (n == 1 ? QStringLiteral(" step") : QStringLiteral(" steps")) +
                   middot + MissionPage::fuelText(run->cost().value_or(0), run->tokens().value_or(0), inTokens);
    } else {
        m.mark = Mark::failed;
        // Any status other than working or done ends here; the `stopped` file changes the word,
        // not the mark.
        m.detail = RunFiles::settledWord(run->file(QStringLiteral("stopped"))) ? QStringLiteral("stopped") : QStringLiteral("failed");
    }
    return m;
}

QString InFlight::firstLine(const QString& text)
{
    // Section -1 is the last one, so a text ending in a line feed gives an empty string.
    return text.section(QLatin1Char('\n'), -1);
}

QString InFlight::elapsed(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = qMax<qint64>(0, date.secsTo(now));
    // Minutes are not split into hours: 125 seconds give 2:05 and 3725 give 62:05.
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}
