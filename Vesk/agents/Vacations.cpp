/*
 * Marks an agent as away with a done file in its folder and deletes that file once the end has
 * passed; end() learns the end time through MissionState::away, not from marker().
 */
#include "agents/Vacations.h"

#include "agents/MissionState.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Time.h"

#include <QFile>

QByteArray Vacations::marker(const std::optional<QDateTime>& until)
{
    const QString text = until ? QStringLiteral("vacation until ") + Time::isoLocal(*until) : QStringLiteral("vacation");
    return (text + QLatin1Char('\n')).toUtf8();
}

bool Vacations::send(const Agent& agent, const std::optional<QDateTime>& until)
{
    return Files::writeInside(agent.dir, agent.dir + QStringLiteral("/done"), marker(until));
}

QList<Agent> Vacations::end(const QList<Agent>& agents, const QDateTime& now)
{
    QList<Agent> back;
    for (const Agent& agent : agents) {
        const auto away = MissionState::away(agent);
        // The end itself counts as over: an agent away until 09:00:00 is brought back by a call at
        // 09:00:00.
        if (!away || !away->until || *away->until > now) continue;
        QFile::remove(agent.dir + QStringLiteral("/done"));
        back << agent;
    }
    return back;
}
