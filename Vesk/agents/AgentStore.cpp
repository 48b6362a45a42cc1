#include "agents/AgentStore.h"

#include "agents/RoleSettings.h"
#include "agents/Vesk.h"
#include "base/Time.h"
#include "app/Flavor.h"
#include "platform/Defaults.h"

#include <QDir>

// --- creation ---------------------------------------------------------------------

AgentStore& AgentStore::shared()
{
    static AgentStore* store = new AgentStore(Flavor::data(), Vesk::root().value_or(QDir::currentPath()));
    return *store;
}

AgentStore::AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent)
    : QObject(parent), m_data(dataFolder), m_root(engineRoot)
{
    connect(&m_claude, &ClaudeLookup::answered, this, &AgentStore::claudeKnown);
    // state, refresh and derived views

    // engine requests
    connect(&m_requests, &Requests::pendingImageChanged, this, &AgentStore::pendingImageChanged);
    connect(&m_requests, &Requests::newChatRequestChanged, this, &AgentStore::newChatRequestChanged);
    connect(&m_requests, &Requests::showInHub, this, &AgentStore::showInHub);
    connect(&m_requests, &Requests::refreshWanted, this, &AgentStore::refresh);
    connect(&m_queries, &EngineQueries::pluginsChanged, this, &AgentStore::pluginsChanged);

    // schedule check and vacations
    // After the first refresh and its timer. The vacations timer belongs to the
    // start-up schedule; it starts here until that schedule is built.
    connect(&m_schedules.scheduler(), &QTimer::timeout, this, &AgentStore::runSchedules);
    connect(&m_schedules.vacations(), &QTimer::timeout, this, &AgentStore::endVacations);
    m_schedules.start();

    // operations on missions and agents
}

QString AgentStore::home() const
{
    return m_data + QStringLiteral("/agents");
}

// --- runs ---------------------------------------------------------------------------

void AgentStore::setRuns(const RunTable& runs)
{
    if (runs == m_runs) return;
    m_runs = runs;
    Q_EMIT runsChanged();
}

// --- role settings -----------------------------------------------------------------------

std::optional<QString> AgentStore::model(const QString& role)
{
    return RoleSettings(Defaults::shared()).model(role);
}

std::optional<QString> AgentStore::effort(const QString& role)
{
    return RoleSettings(Defaults::shared()).effort(role);
}

QStringList AgentStore::modelArgs(const QString& role)
{
    return RoleSettings(Defaults::shared()).modelArgs(role);
}

std::optional<QString> AgentStore::model(const Agent& agent, const std::optional<QString>& member)
{
    return RoleSettings::model(agent, member);
}

std::optional<QString> AgentStore::effort(const Agent& agent, const std::optional<QString>& member)
{
    return RoleSettings::effort(agent, member);
}

// --- state, refresh and derived views -----------------------------------------------------

// --- engine requests ----------------------------------------------------------------------

// Stand-in until the refresh is on main (see the header).
void AgentStore::refresh()
{
}

// --- schedule check and vacations ----------------------------------------------------------

void AgentStore::runSchedules()
{
    const bool telegram = m_telegramReports && m_telegramReports();
    m_schedules.runSchedules(Schedules::toCheck(allMissions(), telegram));
}

void AgentStore::setVacation(const Agent& agent, const std::optional<QDateTime>& until)
{
    Vacations::send(agent, until);  // a failed write leaves the marker as it was
    refresh();
}

void AgentStore::endVacations()
{
    const QList<Agent> back = Vacations::end(allMissions(), Time::now());
    for (qsizetype i = 0; i < back.size(); ++i) refresh();
}

// --- operations on missions and agents ----------------------------------------------------
