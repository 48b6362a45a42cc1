// agents/: the lowest area. The agent, mission, run and conversation records, the
// one store of them, and the one gate to the engine (EngineContract, EngineLauncher,
// EngineRead); the people roster, and the model and effort choices every area shows.

#pragma once
#include "agents/Agent.h"
#include "agents/ClaudeLookup.h"
#include "agents/EngineLauncher.h"
#include "agents/EngineQueries.h"
#include "agents/Meetings.h"
#include "agents/MissionState.h"
#include "agents/Operations.h"
#include "agents/RecentlyDeleted.h"
#include "agents/Requests.h"
#include "agents/RunIndex.h"
#include "agents/RunTable.h"
#include "agents/Schedules.h"
#include "agents/StartedRuns.h"
#include "agents/StoreRefresh.h"
#include "agents/StoreViews.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// The one store of agents, missions and runs read from the data folder, and the
// one gate to the engine. Lives on the main thread.
//
// The store holds what is its own: the data folder and the engine root, the
// lists it publishes (agents, missions, archived, hidden, the mode), the refresh
// and the first read with their timers, and the signals. The work on them is done
// by collaborators, each in its own files and each buildable alone, which the
// store makes, wires and hands out: callers ask `store.requests().ask(...)`,
// `store.operations().archive(...)`, `store.views().working(agent)`.
class AgentStore : public QObject {
    Q_OBJECT
public:
    // The process-wide store: the edition's data folder and the configured engine
    // root (the current folder when none is configured).
    static AgentStore& shared();
    // When its first read is done: at creation, so its first reader sees the
    // agents; or later, after the runs' cache files have been read on another
    // thread, so a start shows its windows first.
    enum class FirstRead { now, later };
    AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent = nullptr,
               FirstRead first = FirstRead::now);
    ~AgentStore() override;
    // The shared store, when made after this, reads later (the program's start)
    // and publishes that read once publishFirstRead() has been called too.
    static void readFirstLater();
    // Lets a later first read publish as soon as it is in (at once when it is):
    // the start calls it once its first window is drawn, so that publishing,
    // which the dock's tiles follow, comes after that frame.
    void publishFirstRead();
    // Publishes a later first read before any window is drawn when it is in, or comes
    // in within `waitMs`, so the first frame already shows the agents; true when it did.
    // The read of the runs it left waiting then starts at publishFirstRead().
    bool publishFirstReadWithin(int waitMs);
    // False from a later first read's start until it has published.
    bool firstReadDone() const { return !m_firstPending; }

    QString dataFolder() const { return m_data; }
    QString home() const;                      // <data folder>/agents
    QString root() const { return m_root; }    // the engine root, fixed at creation

    // --- the collaborators ------------------------------------------------------------
    // The runs folders' reader with its cache of finished runs.
    // Both wait for a first read still under way on its thread, which uses them.
    RunIndex& runIndex() { settleFirstRead(); return m_runIndex; }
    const RunIndex& runIndex() const { settleFirstRead(); return m_runIndex; }
    // Reports, worth and stop state of the agents, over runs().
    const MissionState& missionState() const { return m_missions; }
    // Where the `claude` program is; its answer is also announced as claudeKnown.
    ClaudeLookup& claude() { return m_claude; }
    const ClaudeLookup& claude() const { return m_claude; }
    // Starts the engine; its ends and starts come back to the store's refresh.
    EngineLauncher& launcher() { return m_launcher; }
    // The runs asked of the engine (questions, chats, stop, pull, the waiting
    // screenshot). attach() and askAbout() take the listed agents: pass agents().
    Requests& requests() { return m_requests; }
    const Requests& requests() const { return m_requests; }
    Meetings& meetings() { return m_meetings; }
    const Meetings& meetings() const { return m_meetings; }
    // Decisions, drafts and the plugin list, asked of the engine.
    EngineQueries& queries() { return m_queries; }
    const EngineQueries& queries() const { return m_queries; }
    // The schedule timer and its last check and usage record; the check itself
    // is runSchedules() below, over the store's missions.
    Schedules& schedules() { return m_schedules; }
    const Schedules& schedules() const { return m_schedules; }
    // The changes to agent and run folders; each refreshes the store after, and
    // rating and pausing are announced as rated and statusChanged.
    Operations& operations() { settleFirstRead(); return m_operations; }
    RecentlyDeleted& recentlyDeleted() { return m_deleted; }
    const RecentlyDeleted& recentlyDeleted() const { return m_deleted; }
    // What the published lists and the runs say: who is working, unread, the circles.
    const StoreViews& views() const { return m_views; }

    // --- runs --------------------------------------------------------------------
    const RunTable& runs() const { return m_runs; }
    void setRuns(const RunTable& runs);  // emits runsChanged only on a real change

    // --- state, refresh and the published lists ------------------------------------------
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
    // The listed missions, none while the missions feature is off: kept here, as
    // the views do not read the feature switch.
    QList<Agent> missions() const;

    // The agent mode: the name of a lens the agents answer in the manner of.
    std::optional<QString> mode() const { return m_mode; }
    // Its only writer: writes the mode file (one line feed for none) and publishes.
    void setMode(const std::optional<QString>& mode);
    QString modeFile() const;                  // <data folder>/mode

    // The safety check, every few minutes from creation on: a full look, in case
    // the file system's reports missed something.
    const QTimer& safetyTimer() const { return m_safety; }
    // The next look at what no watch covers (a folder that could not be watched,
    // a run folder not yet complete); runs only while there is such a thing.
    const QTimer& lookTimer() const { return m_look; }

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

    // --- schedule check and vacations ------------------------------------------------------
    // The check the timer schedules().scheduler() runs every 60 s: the usage
    // recording when 900 s have passed, then a pull of every mission whose
    // schedule is due. Here, as it reads the store's missions.
    void runSchedules();
    // Sends the agent on vacation until `until`, or with no end; then re-reads
    // and announces statusChanged.
    void setVacation(const Agent& agent, const std::optional<QDateTime>& until);
    // Brings back every mission agent whose vacation has ended (every 60 s).
    void endVacations();
    // Whether the Telegram bridge sends reports (switched on, with digests or
    // briefs), so missions are checked with the missions feature off. The bridge
    // sets it when it exists.
    void setTelegramReports(std::function<bool()> sends) { m_telegramReports = std::move(sends); }

Q_SIGNALS:
    // A later first read has published: what was asked of the store before it can be answered.
    void firstPublished();
    void runsChanged();
    // claude().path() is known: relayed from the lookup, which the store owns.
    void claudeKnown();
    // the published lists
    void agentsChanged();
    void allMissionsChanged();
    void archivedChanged();
    void tilelessChanged();
    void modeChanged();
    // Runs that a refresh saw "working" and now sees finished, hidden agents
    // left out; for the Telegram bridge.
    void runsEnded(const QList<AgentStore::EndedRun>& ended);
    // A mission's `done` marker was written (a vacation set or ended, a pause or a
    // resume, or by hand): the refresh does not read it, so whoever shows it asks again.
    void statusChanged(const QString& agent);
    // teams.json changed on disk: whoever shows a team's objective reads it again.
    void teamsChanged();
    // At most one finished reply per refresh, while automatic speaking is on.
    void speakResult(const QString& text, const QString& runId);
    // The run in this folder has just been rated.
    void rated(const QString& runDir);

    // Relayed from requests() and queries(), so a listener needs only the store.
    void pendingImageChanged();
    void newChatRequestChanged();
    void pluginsChanged();
    // The hub window is to show this agent: a screenshot waits for it.
    void showInHub(const Agent& agent);
    // Recently Deleted changed: ask RecentlyDeleted::shelved() again.
    void shelvedChanged();

private:
    QString m_data;
    QString m_root;
    RunTable m_runs;
    ClaudeLookup m_claude;
    MissionState m_missions{m_runs};
    EngineLauncher m_launcher{m_root, [this](EngineLauncher::ClaudeAnswer then) { m_claude.withPath(std::move(then)); }};
    // state, refresh and derived views
    void refreshOnce(StoreRefresh::Found found);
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
    bool m_laterHeld = false;  // the background read of waiting runs, until publishFirstRead()
    void readWaitingLater();
    // A later first read: the refresher's whole first pass, made on another thread
    // while the main thread leaves the refresher and the run index alone.
    std::optional<StoreRefresh::Found> m_firstIn;
    mutable QFuture<StoreRefresh::Found> m_firstRead;
    void settleFirstRead() const { if (m_firstRead.isRunning()) m_firstRead.waitForFinished(); }
    void startFirstRead();
    void publishFirstIfReady();
    bool m_refreshAgain = false;
    std::function<bool()> m_autoSpeak;
    std::function<QSet<QString>()> m_telegramWaiting;
    std::function<void()> m_refreshLocation;

    // engine requests
    Requests m_requests{m_launcher, m_runs};
    Meetings m_meetings{m_launcher, m_runs};
    EngineQueries m_queries{m_root, [this](EngineLauncher::ClaudeAnswer then) { m_claude.withPath(std::move(then)); }};

    // schedule check and vacations
    Schedules m_schedules{m_launcher, m_runs};
    std::function<bool()> m_telegramReports;

    // operations on missions and agents
    Operations::Hooks operationHooks();
    Operations m_operations{home(), m_root, m_launcher, m_runIndex, operationHooks()};
    RecentlyDeleted m_deleted{home(), operationHooks().refresh};
};
