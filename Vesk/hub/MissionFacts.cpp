/*
 * Turns a mission's settings and its record of reports into label and value rows. The longer
 * rows() works only from its arguments, and the shorter one gathers the next run, the worth, the
 * team objective and the fuel unit, then calls it. The mission and much of what it holds are
 * optional, so rows without a value are mostly left out, while Runs, Team and History appear for
 * every agent.
 */
#include "hub/MissionFacts.h"

#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "app/Clock.h"
#include "app/Fuel.h"
#include "base/Text.h"
#include "fleet/FleetModel.h"

namespace MissionFacts {

QString kindText(const std::optional<Mission>& mission)
{
    return mission ? mission->kindLabel() : QStringLiteral("Routine");
}

QString teamText(const std::optional<Mission>& mission)
{
    return mission ? mission->circle.value_or(QString()) : QString();
}

QString title(const Agent& agent)
{
    return agent.title();
}

QString worth(const MissionState::Worth& w, bool inTokens)
{
    QString text = Text::counted(w.reports, QStringLiteral("report"), QStringLiteral("reports")) + QStringLiteral(" · ") + QString::number(w.read) +
                   QStringLiteral(" read · fuel ");
    // The unit changes only the tail: a cost of 1.5 ends in "fuel $1.50 at API prices", otherwise
    // the token count follows "fuel".
    if (inTokens) return text + Fuel::count(w.tokens) + QStringLiteral(" tokens");
    return text + QString::asprintf("$%.2f at API prices", w.cost);
}

QList<Row> rows(const Agent& agent, const std::optional<QDateTime>& next, const MissionState::Worth& w,
                const QString& teamObjective, bool inTokens)
{
    QList<Row> out;
    const std::optional<Mission>& m = agent.mission;
    if (m && !m->brief.isEmpty()) out << Row{QStringLiteral("For"), m->brief};
    // A mission without a kind counts as "orbit", so this row needs an explicit "watch" as well as
    // a condition that is not empty.
    if (m && m->kind.value_or(QStringLiteral("orbit")) == QLatin1String("watch") && m->watch && !m->watch->until.isEmpty())
        out << Row{QStringLiteral("Until"), m->watch->until};
    out << Row{QStringLiteral("Runs"), m && m->schedule ? m->schedule->label() : QStringLiteral("when you press ▶")};
    if (next) out << Row{QStringLiteral("Next"), Clock::dayTime(*next)};
    QStringList team;
    if (m && m->satellites)
        for (const Mission::Satellite& s : *m->satellites) team << s.name;
    // This row is who does the work: members A and B give "lead + A, B", while a missing or empty
    // list gives "one agent".
    out << Row{QStringLiteral("Team"), team.isEmpty() ? QStringLiteral("one agent")
                                                      : QStringLiteral("lead + ") + team.join(QStringLiteral(", "))};
    const QString circle = teamText(m);
    if (!circle.isEmpty()) {
        // A second row may carry the label "Team", this one for the circle, so a label doesn't
        // identify a row.
        out << Row{QStringLiteral("Team"), circle};
        // The team's stored objective wins over the mission's own. Reading m unchecked is sound
        // because teamText() returns text only when there is a mission.
        const QString objective = !teamObjective.isEmpty() ? teamObjective : m->objective.value_or(QString());
        if (!objective.isEmpty()) out << Row{QStringLiteral("Objective"), objective};
    }
    if (m && m->role && !m->role->isEmpty()) out << Row{QStringLiteral("Lead's role"), *m->role};
    if (m && m->plugins && !m->plugins->isEmpty())
        out << Row{QStringLiteral("Skills"), m->plugins->join(QStringLiteral(", ")) + QStringLiteral(" plugin")};
    out << Row{QStringLiteral("History"), worth(w, inTokens)};
    return out;
}

QList<Row> rows(const Agent& agent, AgentStore& store)
{
    const QString circle = teamText(agent.mission);
    // The team file is asked only when the mission names a circle; an empty objective makes rows()
    // fall back to the mission's own.
    return rows(agent, FleetModel::nextRun(agent, store), store.missionState().worth(agent),
                circle.isEmpty() ? QString() : TeamsFile::objective(TeamsFile::editionFile(), circle), Fuel::inTokens());
}

}  // namespace MissionFacts
