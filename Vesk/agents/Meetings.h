#pragma once
#include "agents/EngineLauncher.h"
#include "agents/Run.h"
#include "agents/RunTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Meetings of agents, chaired by the assistant "chat": starting one, with a
// guard against a second within a minute or while one runs, and the last one.
class Meetings {
public:
    using Started = EngineLauncher::Started;

    Meetings(EngineLauncher& launcher, const RunTable& runs) : m_launcher(launcher), m_runs(runs) {}

    // Starts a meeting of the team `circle` (none or empty: no team) with the
    // invited agents and the agenda. Refused, with a log line and `started`
    // called with nothing, when the last one began under 60 s ago or a meeting
    // run of "chat" is still working. Answers whether the engine was started.
    bool board(const std::optional<QString>& circle, const QStringList& invite, const QString& agenda, Started started = {});
    // The newest meeting run of "chat".
    std::optional<Run> lastBoard() const;
    // When a meeting was last started; invalid (the distant past) before the first.
    QDateTime lastMeeting() const { return m_lastMeeting; }

    static constexpr qint64 guardSeconds = 60;

private:
    bool running() const;

    EngineLauncher& m_launcher;
    const RunTable& m_runs;
    QDateTime m_lastMeeting;
};
