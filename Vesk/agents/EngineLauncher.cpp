/*
 * Starts engine commands as child processes and follows each to its end. A call passes from vesk
 * or start, through the optional wait for the claude path, to launch, whose callback reports the
 * run id, deletes the handed files and counts the call off. Along the way it notes which agent a
 * run belongs to and which process group it has, so that stop can later end what the engine left
 * running. Callbacks may outlive the launcher, so they hold it by a QPointer and test it before
 * use.
 */
#include "agents/EngineLauncher.h"

#include "agents/EngineContract.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "base/Text.h"

#include <QFile>
#include <QPointer>

EngineLauncher::EngineLauncher(QString root, WithClaude withClaude, QObject* parent)
    : QObject(parent), m_root(std::move(root)), m_withClaude(std::move(withClaude))
{
}

// For "pull" with status 1 and the error text "no network" this gives "vesk pull exit=1: no
// network".
QString EngineLauncher::exitLine(const QStringList& args, int status, const QString& err)
{
    QString line = QStringLiteral("vesk ") + args.value(0) + QStringLiteral(" exit=") + QString::number(status);
    if (!err.isEmpty()) line += QStringLiteral(": ") + Text::graphemeCut(err, 200);
    return line;
}

void EngineLauncher::vesk(const QStringList& args, Started started)
{
    Ended ended;
    if (started) ended = [started](bool, const std::optional<QString>& id) { started(id); };
    start(args, std::move(ended));
}

void EngineLauncher::start(const QStringList& args, Ended ended)
{
    Q_EMIT aboutToLaunch();
    // Counted before the claude path is known, so a call still waiting for it keeps settled from
    // being sent. Both ways out of the launch callback count it down again through finishOne.
    ++m_busy;
    QPointer<EngineLauncher> self = this;
    auto go = [self, args, ended](const std::optional<QString>& claude) {
        if (self) self->launch(args, claude, ended);
    };
    if (m_withClaude)
        m_withClaude(go);
    else
        go(std::nullopt);
}

ProcOptions EngineLauncher::options(const std::optional<QString>& claude)
{
    ProcOptions options;
    options.env = EngineContract::environment(claude);
    // The run id is the first word printed, so the start of the output is kept; of the errors the
    // end is kept.
    options.out = {outKept, ProcBound::Keep::head};
    options.err = {errKept, ProcBound::Keep::tail};
    // A run finishes its work and writes its results even when we are gone.
    options.life = ProcOptions::Life::onItsOwn;
    return options;
}

std::optional<QString> EngineLauncher::agentOf(const QStringList& args) const
{
    const QString sub = args.value(0);
    if ((sub == QLatin1String("run") || sub == QLatin1String("pull")) && args.size() >= 2) return args.at(1);
    if (sub == QLatin1String("board")) return QStringLiteral("chat");
    if (sub == QLatin1String("follow") && args.size() >= 2) {
        // A follow names a run, not an agent, so the agent is looked up among the runs started
        // here.
        const auto it = m_runAgents.constFind(args.at(1));
        if (it != m_runAgents.cend()) return it.value();
    }
    return std::nullopt;
}

// Ends the living groups of one agent and returns how many. With a dead and a living group of
// "enhance" and a living one of "chat", it returns 1 for "enhance" and keeps only the "chat"
// group.
int EngineLauncher::endRunsOf(const QString& agent, const QSet<QString>& runs)
{
    QList<RunGroup> kept;
    int ended = 0;
    for (const RunGroup& run : std::as_const(m_groups)) {
        // An empty agent marks a follow whose run was not known here; it is matched by the run it
        // follows.
        const bool its = run.agent.isEmpty() ? runs.contains(run.follows) : run.agent == agent;
        // A group with nothing running is forgotten, whoever it belonged to.
        if (!Proc::groupRuns(run.group)) continue;
        if (its) {
            Proc::endGroupOf(run.group);
            ++ended;
        } else {
            kept << run;
        }
    }
    m_groups = kept;
    return ended;
}

void EngineLauncher::stop(const QString& agent, const QSet<QString>& runs, Started started)
{
    QPointer<EngineLauncher> self = this;
    // This callback is passed even when the caller gave none, as the grace must begin however the
    // stop command ended, a failed start included.
    vesk(EngineContract::stop(agent), [self, agent, runs, started](const std::optional<QString>& id) {
        if (self) {
            // The engine had its say; what it left of the runs goes after a grace.
            const Later::Schedule schedule = self->m_schedule ? self->m_schedule : Later::mainQueue();
            std::shared_ptr<QObject> grace = schedule(stopGraceMs, [self, agent, runs] {
                if (!self) return;
                if (const int groups = self->endRunsOf(agent, runs))
                    Log::line(QStringLiteral("vesk stop ") + agent + QStringLiteral(": ended what its runs left running (")
                              + QString::number(groups) + (groups == 1 ? QStringLiteral(" group)") : QStringLiteral(" groups)")));
                // Dropped last: this callback belongs to it.
                const std::shared_ptr<QObject> done = self->m_stopGraces.take(agent);
            });
            // Kept by agent, so a second stop of the same agent replaces the handle of the first.
            self->m_stopGraces.insert(agent, std::move(grace));
        }
        if (started) started(id);
    });
}

void EngineLauncher::launch(const QStringList& args, const std::optional<QString>& claude, const Ended& ended)
{
    QPointer<EngineLauncher> self = this;
    const std::optional<QString> agent = agentOf(args);
    // Proc drains both pipes while the child runs, so a chatty child never blocks.
    Proc* proc = Proc::start(EngineContract::executable(m_root), args, options(claude), [self, args, agent, ended](const ProcResult& r) {
        const QStringList handed = EngineContract::handedFiles(args);
        if (!r.started) {
            Log::line(QStringLiteral("vesk failed to start: ") + r.error);
            for (const QString& file : handed) QFile::remove(file);
            if (ended) ended(false, std::nullopt);
            if (self) self->finishOne();
            return;
        }
        // Output that is not UTF-8 counts as empty.
        const QString out = r.outUtf8 ? r.out : QString();
        const QString err = r.errUtf8 ? r.err : QString();
        // A child ended by signal 9 counts as status 9, so it can never pass for a success and its
        // output yields no run id.
        const int status = r.signal ? r.signal : r.exitCode;
        const std::optional<QString> runId = status == 0 ? EngineContract::runId(out) : std::nullopt;
        if (runId && self) {
            if (agent) {
                // Keeps the map from growing without end. After a clear, a follow of an older run
                // is still tracked, by its run id instead of its agent.
                if (self->m_runAgents.size() >= 4 * groupsKept) self->m_runAgents.clear();
                self->m_runAgents.insert(*runId, *agent);
            }
            Q_EMIT self->runStarted(*runId);
        }
        // Runs before the handed files are removed, so the caller can still read them. It may also
        // delete the launcher, hence the new test of self below.
        if (ended) ended(true, runId);
        for (const QString& file : handed) QFile::remove(file);
        Log::line(exitLine(args, status, err));
        if (!self) return;
        Q_EMIT self->ended();
        self->finishOne();
    });
    // In a session of its own, the run's pid names its group too. A `follow`
    // of a run not started here is the agent's whose runs hold it.
    const bool follows = args.value(0) == QLatin1String("follow") && args.size() >= 2;
    // Other commands, such as plugins or decide, are not tracked, so stop does not end their
    // groups.
    if (proc && (agent || follows) && proc->pid() > 0) {
        // The oldest entry makes room; its process runs on but is no longer reached by endRunsOf.
        if (m_groups.size() >= groupsKept) m_groups.removeFirst();
        m_groups << RunGroup{agent.value_or(QString()), follows ? args.at(1) : QString(), proc->pid()};
    }
}

void EngineLauncher::finishOne()
{
    // The signal goes out only when the last open call ends: with three under way, the first two
    // ends are silent.
    if (m_busy > 0 && --m_busy == 0) Q_EMIT settled();
}
