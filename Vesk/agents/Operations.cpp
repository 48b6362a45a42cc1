#include "agents/Operations.h"

#include "agents/AgentFolders.h"
#include "agents/EngineContract.h"
#include "agents/EngineLauncher.h"
#include "agents/MarkerTime.h"
#include "agents/RoleSettings.h"
#include "agents/RunIndex.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Trash.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// A marker goes only into a folder that is there: writing must not bring back
// an agent or run folder that was removed meanwhile. The engine makes these
// folders and what is in them, so the marker must land inside `root`.
void putMarker(const QString& root, const QString& folder, const QString& name, const QByteArray& bytes)
{
    if (QFileInfo(folder).isDir()) Files::writeInside(root, folder + QLatin1Char('/') + name, bytes);
}

// A run folder's marker stays inside the runs folder; an agent's inside the
// agent's folder, which may be a link the user made.
void putRunMarker(const QString& runDir, const QString& name, const QByteArray& bytes)
{
    putMarker(QFileInfo(runDir).path(), runDir, name, bytes);
}

void putAgentMarker(const QString& agentDir, const QString& name, const QByteArray& bytes)
{
    putMarker(agentDir, agentDir, name, bytes);
}

QString couldNotSave(const QString& name)
{
    return QStringLiteral("mission: could not save ") + name;
}

}  // namespace

bool Operations::toSystemTrash(const QString& path)
{
    QString error;
    if (Trash::shared().moveToTrash(path, &error)) return true;
    Log::line(QStringLiteral("trash: ") + path + QStringLiteral(": ") + error);
    return false;
}

Operations::Operations(QString home, QString engineRoot, EngineLauncher& launcher, RunIndex& runs, Hooks hooks,
                       SendToTrash sendToTrash, QObject* parent)
    : QObject(parent),
      m_home(std::move(home)),
      m_builtIn(engineRoot + QStringLiteral("/agents")),
      m_launcher(launcher),
      m_runs(runs),
      m_hooks(std::move(hooks)),
      m_sendToTrash(std::move(sendToTrash))
{
}

void Operations::refresh() const
{
    if (m_hooks.refresh) m_hooks.refresh();
}

// --- saving ---------------------------------------------------------------------------

bool Operations::taken(const QString& name) const
{
    return AgentFolders::present(m_home + QLatin1Char('/') + name) || AgentFolders::present(m_builtIn + QLatin1Char('/') + name)
        || AgentFolders::present(m_home + QStringLiteral("/_trash/") + name);
}

QString Operations::freeName(const QString& name) const
{
    QString free = name;
    for (int n = 2; taken(free); ++n) free = name + QLatin1Char('-') + QString::number(n);
    return free;
}

std::optional<QString> Operations::save(const Mission& mission, const std::optional<QString>& given, bool pullNow, bool keepState)
{
    // A new mission never lands on an existing folder, whoever made it.
    const QString name = given ? *given : m_hooks.slug ? freeName(m_hooks.slug(mission.title)) : QString();
    const auto dir = AgentFolders::entry(m_home, name);
    if (!dir) {
        Log::line(couldNotSave(name));
        return std::nullopt;
    }
    const QString file = *dir + QStringLiteral("/mission.json");
    // What is on disk lends its unknown keys; a file we cannot read is not ours to replace.
    const auto before = Files::contents(file);
    QJsonObject onDisk;
    if (before.hasValue() && !before->trimmed().isEmpty()) {
        const auto object = Json::parseObject(*before);
        if (!object) {
            Log::line(QStringLiteral("mission: ") + name + QStringLiteral("/mission.json is not a JSON object; left as it is"));
            Log::line(couldNotSave(name));
            return std::nullopt;
        }
        onDisk = *object;
    } else if (before.isUnreadable()) {
        Log::line(QStringLiteral("mission: could not read ") + name + QStringLiteral("/mission.json: ") + before.reason()
                  + QStringLiteral("; left as it is"));
        Log::line(couldNotSave(name));
        return std::nullopt;
    }
    QString error;
    if (!Files::writeAtomic(file, mission.encode(onDisk), Files::Private, &error)) {
        Log::line(couldNotSave(name));
        return std::nullopt;
    }
    if (!keepState) QFile::remove(*dir + QStringLiteral("/done"));

    QPointer<Operations> self(this);
    m_launcher.vesk(EngineContract::missionInit(name), [self, name, pullNow](const std::optional<QString>&) {
        if (!self) return;
        self->refresh();
        if (!pullNow || !self->m_hooks.listed || !self->m_hooks.pull) return;
        // Not listed, for instance while the missions feature is off: no pull.
        if (const auto agent = self->m_hooks.listed(name)) self->m_hooks.pull(*agent);
    });
    Log::line(QStringLiteral("mission saved: ") + name);
    return name;
}

// --- run markers ----------------------------------------------------------------------------

void Operations::markSeen(const QList<Run>& runs)
{
    QList<Run> marked;
    for (const Run& run : runs)
        if (run.status == QLatin1String("done") && !run.seen) marked << run;
    if (marked.isEmpty()) return;
    for (const Run& run : marked) {
        putRunMarker(run.dir(), QStringLiteral("seen"), {});
        // Finished runs come from the cache: read this one again.
        m_runs.drop(run.dir());
    }
    refresh();
}

void Operations::rate(const Run& run, const QString& rating)
{
    putRunMarker(run.dir(), QStringLiteral("rating"), (rating + QLatin1Char('\n')).toUtf8());
    Log::line(QStringLiteral("rated ") + run.id + QStringLiteral(": ") + rating);
    refresh();
    Q_EMIT rated(run.dir());
}

// --- agent markers ----------------------------------------------------------------------------

void Operations::archive(const Agent& agent)
{
    putAgentMarker(agent.dir, QStringLiteral("archived"), MarkerTime::text(Time::now()).toUtf8());
    refresh();
}

void Operations::unarchive(const Agent& agent)
{
    QFile::remove(agent.dir + QStringLiteral("/archived"));
    refresh();
}

void Operations::setArchived(const Agent& agent, bool archived)
{
    const QString marker = agent.dir + QStringLiteral("/done");
    if (archived) {
        // Only where no marker is: a pause or a vacation stays, and so does a
        // marker that is there but cannot be read.
        if (Files::contents(marker).isMissing()) putAgentMarker(agent.dir, QStringLiteral("done"), "archived\n");
    } else if (RunFiles::word(marker) == QStringLiteral("archived")) {
        QFile::remove(marker);
    }
    refresh();
}

void Operations::setActive(const Agent& agent, bool active)
{
    if (active)
        QFile::remove(agent.dir + QStringLiteral("/done"));
    else
        putAgentMarker(agent.dir, QStringLiteral("done"), "paused\n");
    refresh();
    Q_EMIT statusChanged(agent.name);
}

// --- conversations ------------------------------------------------------------------------------

void Operations::deleteConversation(const Conversation& conversation)
{
    for (const Run& turn : conversation.turns) {
        if (turn.status == QLatin1String("working")) continue;
        if (m_sendToTrash) m_sendToTrash(turn.dir());
        m_runs.drop(turn.dir());
    }
    refresh();
}

// --- model and effort -----------------------------------------------------------------------------

void Operations::setModel(const Agent& agent, const std::optional<QString>& member, const QString& model)
{
    setSetting(agent, member, model, &Mission::model, &Mission::Satellite::model);
}

void Operations::setEffort(const Agent& agent, const std::optional<QString>& member, const QString& effort)
{
    setSetting(agent, member, effort, &Mission::effort, &Mission::Satellite::effort);
}

namespace {

using Field = std::optional<QString> Mission::*;
using MemberField = std::optional<QString> Mission::Satellite::*;

// The value goes to the first member of that name, else to the mission itself.
void place(Mission& mission, const std::optional<QString>& member, const QString& text, Field own, MemberField members)
{
    const std::optional<QString> value = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (member && mission.satellites) {
        for (Mission::Satellite& satellite : *mission.satellites)
            if (satellite.name == *member) {
                satellite.*members = value;
                return;
            }
    }
    mission.*own = value;
}

}  // namespace

void Operations::setSetting(const Agent& agent, const std::optional<QString>& member, const QString& text, Field own,
                            MemberField members)
{
    if (!agent.mission) return;
    Mission mission = *agent.mission;
    place(mission, member, text, own, members);
    save(mission, agent.name, false, true);
}

bool Operations::setChoices(const Agent& agent, const std::optional<QString>& member,
                            const std::optional<QString>& model, const std::optional<QString>& effort)
{
    if (!agent.mission) return false;
    const bool newModel = model && *model != RoleSettings::model(agent, member).value_or(QString());
    const bool newEffort = effort && *effort != RoleSettings::effort(agent, member).value_or(QString());
    if (!newModel && !newEffort) return false;
    // Both go into one copy of the mission: two saves from the same copy would
    // leave only the second choice.
    Mission mission = *agent.mission;
    if (newModel) place(mission, member, *model, &Mission::model, &Mission::Satellite::model);
    if (newEffort) place(mission, member, *effort, &Mission::effort, &Mission::Satellite::effort);
    save(mission, agent.name, false, true);
    return true;
}

// --- memory ------------------------------------------------------------------------------------------

std::optional<QString> Operations::memory(const Agent& agent)
{
    return RunFiles::word(agent.dir + QStringLiteral("/memory.md"));
}
