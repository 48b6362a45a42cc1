#pragma once
#include "base/Later.h"
#include "base/Proc.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The one way the program starts the engine `<root>/bin/vesk`. It fires and
// forgets: when the child has ended it reports the run id, deletes the
// temporary files it handed over, logs one line and announces the end.
class EngineLauncher : public QObject {
    Q_OBJECT
public:
    using Started = std::function<void(const std::optional<QString>& runId)>;
    using ClaudeAnswer = std::function<void(const std::optional<QString>& path)>;
    // Calls back with the claude program's location once it is known.
    using WithClaude = std::function<void(ClaudeAnswer)>;

    EngineLauncher(QString root, WithClaude withClaude, QObject* parent = nullptr);

    // What is kept of a child's output: the run id is its first word, and the
    // log line quotes the end of what it said on standard error. The rest is read
    // and dropped, so an engine that writes on takes no more memory.
    static constexpr qint64 outKept = 1024 * 1024;
    static constexpr qint64 errKept = 64 * 1024;
    static ProcOptions options(const std::optional<QString>& claude);

    // `started` runs on the main thread once the child has ended: with the run id
    // when it exited with status 0 and printed one, else with nothing. A child that
    // cannot be started also answers nothing, so no caller waits for ever.
    void vesk(const QStringList& args, Started started = {});

    // As vesk(), for a caller that must tell a child that never started from one
    // that ended without a run id: `ran` is false when it could not be started.
    using Ended = std::function<void(bool ran, const std::optional<QString>& runId)>;
    void start(const QStringList& args, Ended ended);

    // Starts not yet ended: waiting for the claude lookup, or a child still running.
    int busy() const { return m_busy; }

    // Asks the engine to stop the agent's working run ("stop" <agent>), then,
    // `stopGraceMs` after that has ended, ends what the agent's runs started here
    // still leave running (endRunsOf), for an engine that ignores the stop or a
    // run that left children behind. `started` is called as for vesk(), when the
    // engine's stop has ended. `runs`: the agent's run ids, so that a `follow` of
    // one of them counts as the agent's too.
    void stop(const QString& agent, const QSet<QString>& runs, Started started = {});
    static constexpr int stopGraceMs = 1500;

    // Ends what is left of the agent's runs started here (`run`, `follow`, `pull`,
    // a meeting for "chat"): each run leads a session and group of its own, so
    // its engine, while it runs, and whatever it started, which may run on after
    // it. SIGTERM, then SIGKILL after the grace. How many groups were still there.
    int endRunsOf(const QString& agent, const QSet<QString>& runs = {});
    // The agent a launch with these arguments runs, when it can be told.
    std::optional<QString> agentOf(const QStringList& args) const;
    // The stop's grace runs on these timers (a test's clock).
    void setScheduleForTesting(Later::Schedule schedule) { m_schedule = std::move(schedule); }
    // Runs' groups kept for endRunsOf, newest last, at most this many.
    static constexpr int groupsKept = 64;

    // "vesk <subcommand> exit=<status>[: <first 200 characters of standard error>]"
    static QString exitLine(const QStringList& args, int status, const QString& err);

Q_SIGNALS:
    // Before each start: the location service keeps its shared file fresh.
    void aboutToLaunch();
    // A child ended well and named its run, before its caller hears of it.
    void runStarted(const QString& runId);
    // After each child that ran has ended: the store re-reads its folders.
    void ended();
    // The last start under way has ended (after its callback, which may start another).
    void settled();

private:
    void launch(const QStringList& args, const std::optional<QString>& claude, const Ended& ended);
    void finishOne();

    struct RunGroup {
        QString agent;    // when known at the start
        QString follows;  // the run a `follow` continues
        qint64 group = 0;
    };
    QString m_root;
    WithClaude m_withClaude;
    int m_busy = 0;
    QList<RunGroup> m_groups;
    QHash<QString, QString> m_runAgents;  // run ids started here, to their agents
    Later::Schedule m_schedule;
    QHash<QString, std::shared_ptr<QObject>> m_stopGraces;  // by agent
};
