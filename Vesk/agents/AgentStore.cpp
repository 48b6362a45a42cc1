#include "agents/AgentStore.h"

#include "agents/RoleSettings.h"
#include "agents/TeamsFile.h"
#include "agents/Vesk.h"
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

    // schedule check and vacations

    // operations on missions and agents
    connect(&m_deleted, &RecentlyDeleted::changed, this, &AgentStore::shelvedChanged);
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

// --- schedule check and vacations ----------------------------------------------------------

// --- operations on missions and agents ----------------------------------------------------

Operations::Hooks AgentStore::operationHooks()
{
    Operations::Hooks hooks;
    // refresh, slug, listed and pull join here as the store gains them.
    return hooks;
}

void AgentStore::setTeamObjective(const QString& team, const QString& objective)
{
    TeamsFile::setObjective(TeamsFile::path(Flavor::data()), team, objective);
}
