// agents/: the lowest area. The agent, mission, run and conversation records, the
// one store of them, and the one gate to the engine (EngineContract, EngineLauncher,
// EngineRead); the people roster, and the model and effort choices every area shows.

#pragma once
#include "agents/Agent.h"
#include "agents/ClaudeLookup.h"
#include "agents/Conversation.h"
#include "agents/EngineLauncher.h"
#include "agents/EngineQueries.h"
#include "agents/Meetings.h"
#include "agents/PendingImage.h"
#include "agents/Plugin.h"
#include "agents/Requests.h"
#include "agents/MissionState.h"
#include "agents/Operations.h"
#include "agents/RecentlyDeleted.h"
#include "agents/Run.h"
#include "agents/RunReader.h"
#include "agents/RunTable.h"
#include "agents/Schedules.h"
#include "agents/RunIndex.h"
#include "agents/Shelved.h"
#include "agents/StartedRuns.h"
#include "agents/StoreRefresh.h"
#include "agents/StoreViews.h"
#include "agents/Vacations.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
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
    // When its first read is done: at creation, so its first reader sees the
    // agents; or later, after the runs' cache files have been read on another
    // thread, so a start shows its windows first.
    enum class FirstRead { now, later };
    AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent = nullptr,
               FirstRead first = FirstRead::now);
    // The shared store, when made after this, reads later (the program's start)
    // and publishes that read once publishFirstRead() has been called too.
    static void readFirstLater();
    // Lets a later first read publish as soon as it is in (at once when it is):
    // the start calls it once its first window is drawn, so that publishing,
    // which the dock's tiles follow, comes after that frame.
    void publishFirstRead();
    // False from a later first read's start until it has published.
    bool firstReadDone() const { return !m_firstPending; }

    QString dataFolder() const { return m_data; }
    QString home() const;                      // <data folder>/agents
    QString root() const { return m_root; }    // the engine root, fixed at creation

    // --- runs --------------------------------------------------------------------
    const RunTable& runs() const { return m_runs; }
    void setRuns(const RunTable& runs);  // emits runsChanged only on a real change

    // An agent's runs folder as runs, newest first. Finished runs are read once
    // and then served from the cache; an unchanged folder is not listed again.
    QList<Run> loadRuns(const QString& runsFolder) { return m_runIndex.load(runsFolder); }
    // Makes the next load read this run folder again (after writing a marker into it).
    void dropCachedRun(const QString& runDir) { m_runIndex.drop(runDir); }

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

    // --- stop state --------------------------------------------------------------
    Worth worth(const Agent& agent) const { return m_missions.worth(agent); }
    // Why a mission is stopped, or empty text when it is not.
    QString pausedReason(const Agent& agent) const { return m_missions.pausedReason(agent); }

    // --- the engine launcher ----------------------------------------------------------
    // Starts `<root>/bin/vesk` with `args`; `started` gets the run id (or nothing)
    // on the main thread once the child has ended.
    void vesk(const QStringList& args, EngineLauncher::Started started = {}) { m_launcher.vesk(args, std::move(started)); }
    EngineLauncher& launcher() { return m_launcher; }

    // --- state, refresh and derived views ------------------------------------------------
    using Unread = StoreViews::Unread;
    using InFlight = StoreViews::InFlight;
    using EndedRun = StoreRefresh::EndedRun;  // (agent folder name, run)

    // Re-reads the agent folders and publishes what changed; an idle refresh
    // emits nothing. Called when the watched folders change or a run's process
    // ends, by a slow safety check, and after every change the program makes.
    // A refresh asked for while one is publishing runs right after it.
    void refresh();

    // Listed agents by folder name, without hidden agents and archived missions,
    // and without mission agents while the missions feature is off.
    const QList<Agent>& agents() const { return m_agents; }
    // Every mission that is neither hidden nor archived, whatever the feature switch.
    const QList<Agent>& allMissions() const { return m_allMissions; }
    const QList<Agent>& archived() const { return m_archived; }
    // Folder names of the hidden agents.
    const QSet<QString>& tileless() const { return m_tileless; }

    // The agent mode: the name of a lens the agents answer in the manner of.
    std::optional<QString> mode() const { return m_mode; }
    // Its only writer: writes the mode file (one line feed for none) and publishes.
    void setMode(const std::optional<QString>& mode);
    QString modeFile() const;                  // <data folder>/mode

    std::optional<Agent> chatAgent() const { return m_views.chatAgent(); }
    QList<Agent> missions() const;
    InFlight inFlight() const { return m_views.inFlight(); }
    std::optional<Agent> agentNamed(const QString& name) const { return m_views.agentNamed(name); }
    bool working(const Agent& agent) const { return m_views.working(agent); }
    bool waiting(const Agent& agent) const { return m_views.waiting(agent); }
    int unread(const Agent& agent) const { return m_views.unread(agent); }
    QList<Unread> unreadRuns() const { return m_views.unreadRuns(); }
    bool anyWorking() const { return m_views.anyWorking(); }
    QStringList circles() const { return m_views.circles(); }
    QList<Conversation> conversations(const QString& name) const { return m_views.conversations(name); }

    // The safety check, every few minutes from creation on: a full look, in case
    // the file system's reports missed something.
    const QTimer& safetyTimer() const { return m_safety; }
    // The next look at what no watch covers (a folder that could not be watched,
    // a run folder not yet complete); runs only while there is such a thing.
    const QTimer& lookTimer() const { return m_look; }
    // What the run cache has done, for tests and benchmarks.
    const RunIndex::Counters& runCounters() const { return m_runIndex.counters(); }

    // Asked by the refresh; set by the voice and Telegram subsystems. Until then
    // automatic speaking is off and Telegram waits for no run.
    void setAutoSpeak(std::function<bool()> on) { m_autoSpeak = std::move(on); }
    void setTelegramWaiting(std::function<QSet<QString>()> ids) { m_telegramWaiting = std::move(ids); }
    // Set by the location service, so its shared file is fresh for each engine
    // start and spoken question; does nothing until set. Never waits for a fix.
    void setRefreshLocation(std::function<void()> refresh) { m_refreshLocation = std::move(refresh); }
    void refreshLocation() const
    {
        if (m_refreshLocation) m_refreshLocation();
    }

    // --- engine requests ------------------------------------------------------------------
    // Each takes an optional `started`, called once on the main thread with the
    // run id, or with nothing when no run was started (an early return included).
    using Plugin = ::Plugin;
    using PendingImage = ::PendingImage;
    using Started = EngineLauncher::Started;

    // The agent's report runs are pulls() above.
    void ask(const Agent& agent, const QString& text, Started started = {}) { m_requests.ask(agent, text, std::move(started)); }
    // False when nothing could be handed to the engine (no turn with a session).
    bool follow(const Conversation& conversation, const QString& text, Started started = {})
    {
        return m_requests.follow(conversation, text, std::move(started));
    }
    // A chat about the agent's mission, with its latest reports as context; false
    // when nothing could be handed to the engine (the context was not written).
    bool chat(const Agent& about, const QString& text, Started started = {})
    {
        return m_requests.chatAbout(about, text, std::move(started));
    }
    void stop(const Agent& agent, Started started = {}) { m_requests.stop(agent, std::move(started)); }
    void pull(const Agent& agent, Started started = {}) { m_requests.pull(agent, std::move(started)); }
    // Keeps a screenshot for the assistant's next message and asks the hub to show it.
    void attach(const QByteArray& png) { m_requests.attach(agents(), png); }
    // Asks the assistant about a capture.
    void ask(const QByteArray& about, const QString& question, Started started = {})
    {
        m_requests.askAbout(agents(), about, question, std::move(started));
    }
    // ["--image", <file>] when the waiting screenshot is for the agent (or for
    // the agent of run folder `dir`); the screenshot then no longer waits.
    QStringList imageArgs(const std::optional<Agent>& agent, const QString& dir = {}) { return m_requests.imageArgs(agent, dir); }
    const std::optional<PendingImage>& pendingImage() const { return m_requests.pendingImage(); }
    void setPendingImage(const std::optional<PendingImage>& image) { m_requests.setPendingImage(image); }
    int newChatRequest() const { return m_requests.newChatRequest(); }

    // Answers false when a meeting started under a minute ago or still runs.
    bool board(const std::optional<QString>& circle, const QStringList& invite, const QString& agenda, Started started = {})
    {
        return m_meetings.board(circle, invite, agenda, std::move(started));
    }
    std::optional<Run> lastBoard() const { return m_meetings.lastBoard(); }
    QDateTime lastMeeting() const { return m_meetings.lastMeeting(); }

    void decide(const QString& text, const Run& board, EngineQueries::Decided done) { m_queries.decide(text, board, std::move(done)); }
    void draftMission(const QString& goal, EngineQueries::Drafted done) { m_queries.draftMission(goal, std::move(done)); }
    void loadPlugins(std::function<void()> loaded = {}) { m_queries.loadPlugins(std::move(loaded)); }
    const QList<Plugin>& plugins() const { return m_queries.plugins(); }

    Requests& requests() { return m_requests; }
    EngineQueries& queries() { return m_queries; }


    // --- schedule check and vacations ------------------------------------------------------
    // The check the timer `scheduler` runs every 60 s: the usage recording when
    // 900 s have passed, then a pull of every mission whose schedule is due.
    void runSchedules();
    QTimer& scheduler() { return m_schedules.scheduler(); }
    QDateTime lastCheck() const { return m_schedules.lastCheck(); }
    QDateTime lastRecord() const { return m_schedules.lastRecord(); }
    // Sends the agent on vacation until `until`, or with no end; then re-reads.
    void setVacation(const Agent& agent, const std::optional<QDateTime>& until);
    // Brings back every mission agent whose vacation has ended (every 60 s).
    void endVacations();
    // Whether the Telegram bridge sends reports (switched on, with digests or
    // briefs), so missions are checked with the missions feature off. The bridge
    // sets it when it exists.
    void setTelegramReports(std::function<bool()> sends) { m_telegramReports = std::move(sends); }

    // --- operations on missions and agents ------------------------------------------------
    // Each changes the folders at once and then refreshes the store; failures go
    // to the log only.
    using Shelved = ::Shelved;
    QString trashDir() const { return m_deleted.trashDir(); }  // <data folder>/agents/_trash

    // Writes the mission under `name` (a new mission: the first free name its title
    // gives), resumes it unless `keepState`, has the engine prepare its folder and
    // then, when `pullNow` and it is listed, pulls it. Answers the folder name
    // written, none when nothing was.
    std::optional<QString> save(const Mission& mission, const std::optional<QString>& name = std::nullopt,
                                bool pullNow = false, bool keepState = false)
    {
        return m_operations.save(mission, name, pullNow, keepState);
    }
    void markSeen(const QList<Run>& runs) { m_operations.markSeen(runs); }
    // "useful" or "not". A rating is no field of a run, so no refresh publishes it: `rated` does.
    void rate(const Run& run, const QString& rating)
    {
        m_operations.rate(run, rating);
        Q_EMIT rated(run.dir());
    }
    void archive(const Agent& agent) { m_operations.archive(agent); }
    void unarchive(const Agent& agent) { m_operations.unarchive(agent); }
    // Stops the mission of an archived chat, or lifts exactly that stop.
    void setArchived(const Agent& agent, bool archived) { m_operations.setArchived(agent, archived); }
    void setActive(const Agent& agent, bool active)
    {
        m_operations.setActive(agent, active);
        Q_EMIT statusChanged(agent.name);
    }
    // Recently Deleted.
    void trash(const Agent& agent) { m_deleted.trash(agent); }
    void restore(const QString& name, const QString& from) { m_deleted.restore(name, from); }
    void deleteNow(const QString& name) { m_deleted.deleteNow(name); }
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
    // The model and the effort together, in one save; nothing when neither differs.
    bool setChoices(const Agent& agent, const std::optional<QString>& member, const std::optional<QString>& model,
                    const std::optional<QString>& effort)
    {
        return m_operations.setChoices(agent, member, model, effort);
    }

Q_SIGNALS:
    // A later first read has published: what was asked of the store before it can be answered.
    void firstPublished();
    void runsChanged();
    void claudeKnown();
    // state, refresh and derived views
    void agentsChanged();
    void allMissionsChanged();
    void archivedChanged();
    void tilelessChanged();
    void modeChanged();
    // Runs that a refresh saw "working" and now sees finished, hidden agents
    // left out; for the Telegram bridge.
    void runsEnded(const QList<AgentStore::EndedRun>& ended);
    // A mission's `done` marker was written (a vacation set or ended, a pause or a
    // resume): the refresh does not read it, so whoever shows it asks again.
    void statusChanged(const QString& agent);
    // At most one finished reply per refresh, while automatic speaking is on.
    void speakResult(const QString& text, const QString& runId);
    // The run in this folder has just been rated.
    void rated(const QString& runDir);

    // engine requests
    void pendingImageChanged();
    void newChatRequestChanged();
    void pluginsChanged();
    // The hub window is to show this agent: a screenshot waits for it.
    void showInHub(const Agent& agent);

    // schedule check and vacations

    // operations on missions and agents
    void shelvedChanged();  // Recently Deleted changed: ask shelved() again

private:
    QString m_data;
    QString m_root;
    RunTable m_runs;
    ClaudeLookup m_claude;
    MissionState m_missions{m_runs};
    EngineLauncher m_launcher{m_root, [this](EngineLauncher::ClaudeAnswer then) { withClaude(std::move(then)); }};
    // state, refresh and derived views
    void refreshOnce();
    QList<Agent> m_agents;
    QList<Agent> m_allMissions;
    QList<Agent> m_archived;
    QSet<QString> m_tileless;
    std::optional<QString> m_mode;
    RunIndex m_runIndex;
    StoreRefresh m_refresher{home(), m_root + QStringLiteral("/agents"), modeFile(), m_runIndex};
    StoreViews m_views{m_agents, m_allMissions, m_archived, m_tileless, m_runs};
    StartedRuns m_started;
    QTimer m_safety;
    QTimer m_look;
    std::unique_ptr<QSocketNotifier> m_wake;  // gone before the refresher's descriptor
    bool m_refreshing = false;
    bool m_firstPending = false;
    bool m_firstHeld = false;
    std::optional<RunIndex::ReadAheads> m_firstIn;
    void startFirstRead();
    void publishFirstIfReady();
    bool m_refreshAgain = false;
    std::function<bool()> m_autoSpeak;
    std::function<QSet<QString>()> m_telegramWaiting;
    std::function<void()> m_refreshLocation;

    // engine requests
    Requests m_requests{m_launcher, m_runs};
    Meetings m_meetings{m_launcher, m_runs};
    EngineQueries m_queries{m_root, [this](EngineLauncher::ClaudeAnswer then) { withClaude(std::move(then)); }};

    // schedule check and vacations
    Schedules m_schedules{m_launcher, m_runs};
    std::function<bool()> m_telegramReports;

    // operations on missions and agents
    Operations::Hooks operationHooks();
    Operations m_operations{home(), m_root, m_launcher, m_runIndex, operationHooks()};
    RecentlyDeleted m_deleted{home(), operationHooks().refresh};
};
