/*
 * Turns requests from the rest of the program into engine argument lists and passes them to the
 * launcher. Each path picks the agent or run, adds a waiting screenshot or a context file where
 * one applies, adds the model set for its role where it uses one, and launches. Whatever has to be
 * written to a file is written before the launch, so a failure there can still end the request
 * with nothing started. The waiting screenshot is shared state: attach() sets it, and imageArgs()
 * clears it once it has been handed over.
 */
#include "agents/Requests.h"

#include "agents/EngineContract.h"
#include "agents/HandedFiles.h"
#include "agents/MissionState.h"
#include "agents/RoleSettings.h"
#include "base/Log.h"
#include "base/Text.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

QStringList modelArgs(const QString& role)
{
    return RoleSettings(Defaults::shared()).modelArgs(role);
}

// The agent whose run folder this is: <agent>/runs/<run id>.
QString agentOfRunFolder(const QString& dir)
{
    // For "/h/mission-a/runs/r1/" cleanPath drops the last slash, the first path() gives
    // "/h/mission-a/runs", the second "/h/mission-a", and fileName() "mission-a". With the slash
    // left on, path() would strip only that and the answer would be one level off.
    const QString runs = QFileInfo(QDir::cleanPath(dir)).path();
    return QFileInfo(QFileInfo(runs).path()).fileName();
}

}  // namespace

Requests::Requests(EngineLauncher& launcher, const RunTable& runs, QObject* parent)
    : QObject(parent), m_launcher(launcher), m_runs(runs)
{
}

void Requests::launch(const QStringList& args, Started started)
{
    m_launcher.vesk(args, std::move(started));
}

void Requests::setPendingImage(const std::optional<PendingImage>& image)
{
    if (image == m_pendingImage) return;
    m_pendingImage = image;
    Q_EMIT pendingImageChanged();
}

QStringList Requests::imageArgs(const std::optional<Agent>& agent, const QString& dir)
{
    QString addressee;
    if (agent) addressee = agent->name;
    else if (!dir.isEmpty()) addressee = agentOfRunFolder(dir);
    else return {};
    // A picture waiting for another agent stays where it is; only a message to its own addressee
    // takes it along.
    if (!m_pendingImage || m_pendingImage->agent != addressee) return {};
    const auto file = HandedFiles::picture(m_pendingImage->png);
    if (!file) return {};  // the picture waits for the next message
    setPendingImage(std::nullopt);
    return {QStringLiteral("--image"), *file};
}

void Requests::ask(const Agent& agent, const QString& text, Started started)
{
    // The new run is asked under the "agents" role when the agent has a mission and under "chat"
    // otherwise, which decides the model setting that applies.
    EngineArgs args = EngineContract::run(agent.name, text);
    args.add(imageArgs(agent));
    args.add(modelArgs(agent.mission ? QStringLiteral("agents") : QStringLiteral("chat")));
    launch(args, std::move(started));
}

bool Requests::follow(const Conversation& conversation, const QString& text, Started started)
{
    // Turns are walked from the back, so the last one with a session_id file wins even if later
    // turns have none. The pointer refers into the caller's conversation and is used only during
    // this call.
    const Run* from = nullptr;
    for (auto it = conversation.turns.crbegin(); it != conversation.turns.crend(); ++it) {
        if (QFileInfo::exists(it->file(QStringLiteral("session_id")))) {
            from = &*it;
            break;
        }
    }
    if (!from) {
        if (started) started(std::nullopt);
        return false;
    }
    const QString agent = agentOfRunFolder(from->dir());
    EngineArgs args = EngineContract::follow(from->id, text);
    args.add(imageArgs(std::nullopt, from->dir()));
    // Only the run folder is at hand here, not the Agent, so the role is told from the folder
    // name's prefix.
    args.add(modelArgs(agent.startsWith(QLatin1String("mission-")) ? QStringLiteral("agents") : QStringLiteral("chat")));
    launch(args, std::move(started));
    return true;
}

QString Requests::missionContext(const QString& name, const QList<Run>& reports)
{
    QStringList entries;
    for (const Run& run : reports) {
        const auto result = run.result();  // say-as marks, end-of-call marker and blank lines cleaned
        // A run without a readable result is left out, so the text can hold fewer reports than
        // were passed in.
        if (!result) continue;
        const QString kind = run.kind.value_or(QString());
        // The rest is cut at first.size() rather than at 1, as a character can take two UTF-16
        // units. A kind "pull" gives the heading "Pull of <run id>:".
        const QString first = Text::firstCharacter(kind);
        entries << first.toUpper() + kind.mid(first.size()) + QStringLiteral(" of ") + run.id + QStringLiteral(":\n\n") + *result;
    }
    QString text = QStringLiteral("You're chatting about the mission \"") + name
        + QStringLiteral("\". The latest reports, newest first:\n\n");
    text += entries.isEmpty() ? QStringLiteral("(no pulls yet)") : entries.join(QStringLiteral("\n\n---\n\n"));
    return text;
}

bool Requests::chatAbout(const Agent& agent, const QString& text, Started started)
{
    QList<Run> reports;
    // Stopping at the third match gives the newest three only as long as pulls() lists the newest
    // first.
    for (const Run& run : MissionState(m_runs).pulls(agent)) {
        if (run.satellite()) continue;  // a member's report, not the lead's
        reports << run;
        if (reports.size() == 3) break;
    }
    const auto context = HandedFiles::context(missionContext(agent.title(), reports));
    if (!context) {
        if (started) started(std::nullopt);
        return false;
    }
    EngineArgs args = EngineContract::run(agent.name, text);
    // The kind is set to "chat" so that the run is not taken for a pull of the mission, though it
    // goes to the same agent and uses the "agents" model.
    args.kind(QStringLiteral("chat")).context(*context).add(modelArgs(QStringLiteral("agents")));
    launch(args, std::move(started));
    return true;
}

void Requests::stop(const Agent& agent, Started started)
{
    // The launcher gets the ids known at this moment, as a set of its own that later changes to
    // the run table do not touch.
    QSet<QString> runs;
    for (const Run& run : m_runs.value(agent.name)) runs.insert(run.id);
    // The callback may come after this object is gone. The signal is then dropped, but the caller
    // still gets its answer.
    QPointer<Requests> self = this;
    m_launcher.stop(agent.name, runs, [self, started](const std::optional<QString>& id) {
        if (self) Q_EMIT self->refreshWanted();
        if (started) started(id);
    });
}

void Requests::pull(const Agent& agent, Started started)
{
    launch(EngineContract::pull(agent.name).add(modelArgs(QStringLiteral("agents"))), std::move(started));
}

std::optional<Agent> Requests::assistant(const QList<Agent>& agents)
{
    for (const Agent& agent : agents)
        if (agent.name == QLatin1String("chat")) return agent;
    if (agents.isEmpty()) return std::nullopt;
    return agents.first();
}

void Requests::attach(const QList<Agent>& agents, const QByteArray& png)
{
    const auto to = assistant(agents);
    if (!to) {
        Log::line(QStringLiteral("no agent to take the screenshot"));
        return;
    }
    // The picture is in place before the signals go out, so a slot of showInHub already finds it
    // waiting. It replaces one that was still waiting.
    setPendingImage(PendingImage{to->name, png});
    ++m_newChatRequest;
    Q_EMIT newChatRequestChanged();
    Log::line(QStringLiteral("screenshot waiting in ") + to->name);
    Q_EMIT showInHub(*to);
}

void Requests::askAbout(const QList<Agent>& agents, const QByteArray& png, const QString& question, Started started)
{
    // The agent first, so an early return leaves no picture behind.
    const auto to = assistant(agents);
    const auto file = to ? HandedFiles::picture(png) : std::nullopt;
    if (!file) {
        if (started) started(std::nullopt);
        return;
    }
    // This picture goes straight into the arguments and leaves a screenshot waiting from attach()
    // untouched.
    launch(EngineContract::run(to->name, question).image(*file), std::move(started));
}
