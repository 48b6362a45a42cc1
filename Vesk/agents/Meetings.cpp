/*
 * Decides whether a meeting may start and hands it to the engine launcher. The guard combines the
 * time of the last start, kept here, with the "chat" runs in the shared run table, which shows a
 * meeting still working after the minute is over.
 */
#include "agents/Meetings.h"

#include "agents/EngineContract.h"
#include "agents/RoleSettings.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Defaults.h"

namespace {
bool isMeeting(const Run& run) { return run.kind == QStringLiteral("board"); }
}  // namespace

bool Meetings::running() const
{
    for (const Run& run : m_runs.value(QStringLiteral("chat")))
        if (isMeeting(run) && run.status == QLatin1String("working")) return true;
    return false;
}

std::optional<Run> Meetings::lastBoard() const
{
    for (const Run& run : m_runs.value(QStringLiteral("chat")))  // newest first
        if (isMeeting(run)) return run;
    return std::nullopt;
}

bool Meetings::board(const std::optional<QString>& circle, const QStringList& invite, const QString& agenda, Started started)
{
    const QDateTime now = Time::now();
    // A clock set back counts as time passed, so it cannot block meetings for hours.
    const bool recent = m_lastMeeting.isValid() && now >= m_lastMeeting && m_lastMeeting.msecsTo(now) < guardSeconds * 1000;
    if (recent || running()) {
        Log::line(QStringLiteral("meeting: skipped, one is already running"));
        // The callback runs before board returns here, so a caller must be ready for it.
        if (started) started(std::nullopt);
        return false;
    }
    // Set before the launch, so a second call is refused even while the run table does not show
    // the new run yet.
    m_lastMeeting = now;
    const std::optional<QString> team = circle && !circle->isEmpty() ? circle : std::nullopt;
    EngineArgs args = EngineContract::board(team, invite, agenda);
    args.add(RoleSettings(Defaults::shared()).modelArgs(QStringLiteral("agents")));
    m_launcher.vesk(args, std::move(started));
    return true;
}
