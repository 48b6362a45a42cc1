#pragma once
#include "agents/Agent.h"
#include "agents/ClaudeLookup.h"
#include "agents/Conversation.h"
#include "agents/EngineLauncher.h"
#include "agents/MissionState.h"
#include "agents/Operations.h"
#include "agents/RecentlyDeleted.h"
#include "agents/Run.h"
#include "agents/RunReader.h"
#include "agents/RunTable.h"
#include "agents/Schedules.h"
#include "agents/Shelved.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The one store of agents, missions and runs read from the data folder, and the
// one gate to the engine. Lives on the main thread.
//
// The store is the face the rest of the program calls; the work is done by its
// collaborators, each in its own files and each buildable alone: the run reader
// with its cache of finished runs, the claude lookup, the mission state and the
// role settings. It holds them as members and forwards.
class AgentStore : public QObject {
    Q_OBJECT
public:
    using RunTable = ::RunTable;
    using Worth = MissionState::Worth;
    using Away = MissionState::Away;
    using ClaudeSearch = ClaudeLookup::Search;
    using ClaudeAnswer = ClaudeLookup::Answer;

    // The process-wide store: the edition's data folder and the configured engine
    // root (the current folder when none is configured).
    static AgentStore& shared();
    AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent = nullptr);

    QString dataFolder() const { return m_data; }
    QString home() const;                      // <data folder>/agents
    QString root() const { return m_root; }    // the engine root, fixed at creation

    // --- runs --------------------------------------------------------------------
    const RunTable& runs() const { return m_runs; }
    void setRuns(const RunTable& runs);  // emits runsChanged only on a real change

    // An agent's runs folder as runs, newest first. Finished runs are read once
    // and then served from the cache.
    QList<Run> loadRuns(const QString& runsFolder) { return m_runReader.loadRuns(runsFolder); }
    // One run folder, or nothing when it holds no readable input.md.
    static std::optional<Run> readRun(const QString& id, const QString& dir) { return RunReader::readRun(id, dir); }
    // Whether `pid` is a live process that may be doing a run.
    static bool running(qint64 pid) { return RunReader::running(pid); }
    // Whether a run may be served from the cache: its status is a word other than "working".
    static bool finished(const Run& run) { return RunReader::finished(run); }
    // Makes the next load read this run folder again (after writing a marker into it).
    void dropCachedRun(const QString& runDir) { m_runReader.dropCachedRun(runDir); }

    // The agent's report runs (kind "pull", "report" or "check"), newest first.
    QList<Run> pulls(const Agent& agent) const { return m_missions.pulls(agent); }
    // The agent's latest finished report, the lead's when the mission has members.
    std::optional<Run> latest(const Agent& agent) const { return m_missions.latest(agent); }

    // --- the claude program --------------------------------------------------------
    // Where `claude` is, once looked up; nothing before that and when not found.
    std::optional<QString> claudePath() const { return m_claude.path(); }
    bool claudeLookedUp() const { return m_claude.known(); }
    // Starts the one lookup of the store's life, off the main thread; later calls do nothing.
    void lookUpClaude() { m_claude.lookUp(); }
    // Calls `then` on the main thread with the lookup's answer: at once when it is
    // known, else when the lookup (started if need be) ends.
    void withClaude(ClaudeAnswer then) { m_claude.withPath(std::move(then)); }
    // Used before the first lookup (tests).
    void setClaudeSearch(const ClaudeSearch& search) { m_claude.setSearch(search); }
    // One search; `done` is called on the main thread unless `context` is gone by then.
    static void findClaude(const ClaudeSearch& search, QObject* context, ClaudeAnswer done)
    {
        ClaudeLookup::find(search, context, std::move(done));
    }

    // --- role settings ("agents", "chat", …) -------------------------------------
    static std::optional<QString> model(const QString& role);
    static std::optional<QString> effort(const QString& role);
    static QStringList modelArgs(const QString& role);  // ["--model", <model>] or nothing
    // The model (effort) written in the agent's mission: its own with no member,
    // else that of the first member of that name.
    static std::optional<QString> model(const Agent& agent, const std::optional<QString>& member = std::nullopt);
    static std::optional<QString> effort(const Agent& agent, const std::optional<QString>& member = std::nullopt);

    // --- stop state --------------------------------------------------------------
    static std::optional<Away> away(const Agent& agent) { return MissionState::away(agent); }
    static QString vacationLabel(const Away& away) { return MissionState::vacationLabel(away); }
    Worth worth(const Agent& agent) const { return m_missions.worth(agent); }
    // Why a mission is stopped, or empty text when it is not.
    QString pausedReason(const Agent& agent) const { return m_missions.pausedReason(agent); }

    // --- schedules ------------------------------------------------------------------
    // Today at the time of day of a "dailyAt" value ("HH:mm").
    static std::optional<QDateTime> today(const QString& at) { return Schedules::today(at); }

    // --- the engine launcher ----------------------------------------------------------
    // Starts `<root>/bin/vesk` with `args`; `started` gets the run id (or nothing)
    // on the main thread once the child has ended.
    void vesk(const QStringList& args, EngineLauncher::Started started = {}) { m_launcher.vesk(args, std::move(started)); }
    EngineLauncher& launcher() { return m_launcher; }

    // --- state, refresh and derived views ------------------------------------------------

    // --- engine requests ------------------------------------------------------------------

    // --- schedule check and vacations ------------------------------------------------------

    // --- operations on missions and agents ------------------------------------------------
    // Each changes the folders at once and then refreshes the store; failures go
    // to the log only.
    using Shelved = ::Shelved;
    QString trashDir() const { return m_deleted.trashDir(); }  // <data folder>/agents/_trash

    // Writes the mission under `name` (a new mission: the first free name its title
    // gives), resumes it unless `keepState`, has the engine prepare its folder and
    // then, when `pullNow` and it is listed, pulls it.
    void save(const Mission& mission, const std::optional<QString>& name = std::nullopt, bool pullNow = false,
              bool keepState = false)
    {
        m_operations.save(mission, name, pullNow, keepState);
    }
    void markSeen(const QList<Run>& runs) { m_operations.markSeen(runs); }
    void rate(const Run& run, const QString& rating) { m_operations.rate(run, rating); }  // "useful" or "not"
    void archive(const Agent& agent) { m_operations.archive(agent); }
    void unarchive(const Agent& agent) { m_operations.unarchive(agent); }
    // Stops the mission of an archived chat, or lifts exactly that stop.
    void setArchived(const Agent& agent, bool archived) { m_operations.setArchived(agent, archived); }
    void setActive(const Agent& agent, bool active) { m_operations.setActive(agent, active); }
    // Recently Deleted.
    void trash(const Agent& agent) { m_deleted.trash(agent); }
    void restore(const QString& name, const QString& from) { m_deleted.restore(name, from); }
    void deleteNow(const QString& name) { m_deleted.deleteNow(name); }
    static QList<Shelved> shelved(const QString& folder) { return RecentlyDeleted::shelved(folder); }
    // The conversation's finished turns go to the system Trash.
    void deleteConversation(const Conversation& conversation) { m_operations.deleteConversation(conversation); }
    void setModel(const Agent& agent, const std::optional<QString>& member, const QString& model)
    {
        m_operations.setModel(agent, member, model);
    }
    void setEffort(const Agent& agent, const std::optional<QString>& member, const QString& effort)
    {
        m_operations.setEffort(agent, member, effort);
    }
    static std::optional<QString> memory(const Agent& agent) { return Operations::memory(agent); }
    // Stores (empty text: removes) a team's objective in the edition's teams.json.
    static void setTeamObjective(const QString& team, const QString& objective);

Q_SIGNALS:
    void runsChanged();
    void claudeKnown();
    // state, refresh and derived views

    // engine requests

    // schedule check and vacations

    // operations on missions and agents
    void shelvedChanged();  // Recently Deleted changed: ask shelved() again

private:
    QString m_data;
    QString m_root;
    RunTable m_runs;
    RunReader m_runReader;
    ClaudeLookup m_claude;
    MissionState m_missions{m_runs};
    EngineLauncher m_launcher{m_root, [this](EngineLauncher::ClaudeAnswer then) { withClaude(std::move(then)); }};
    // state, refresh and derived views

    // engine requests

    // schedule check and vacations

    // operations on missions and agents
    Operations::Hooks operationHooks();
    Operations m_operations{home(), m_root, m_launcher, m_runReader, operationHooks()};
    RecentlyDeleted m_deleted{home(), operationHooks().refresh};
};
