#include "agents/AgentStore.h"

#include "base/Owner.h"
#include "agents/Vacations.h"
#include "agents/Vesk.h"
#include "base/Time.h"
#include "app/Flavor.h"
#include "app/Features.h"
#include "base/Files.h"
#include "base/Log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <utility>
#include <QtConcurrent/QtConcurrentRun>

// --- creation ---------------------------------------------------------------------

namespace {
bool firstReadLater = false;
}

AgentStore& AgentStore::shared()
{
    return Owner::current().get<AgentStore>([] {
        return new AgentStore(Flavor::data(), Vesk::root().value_or(QDir::currentPath()), nullptr,
                              firstReadLater ? FirstRead::later : FirstRead::now);
    });
}

void AgentStore::readFirstLater()
{
    firstReadLater = true;
}

AgentStore::AgentStore(const QString& dataFolder, const QString& engineRoot, QObject* parent, FirstRead first)
    : QObject(parent), m_data(dataFolder), m_root(engineRoot)
{
    // Tens of thousands of runs arriving from the background read settle the cache
    // files at once: written beside the main loop, not in its turn.
    m_runIndex.writeAside();
    connect(&m_claude, &ClaudeLookup::answered, this, &AgentStore::claudeKnown);
    // state, refresh and derived views
    connect(&m_launcher, &EngineLauncher::runStarted, this, [this](const QString& runId) { m_started.add(runId); });
    connect(&m_launcher, &EngineLauncher::ended, this, &AgentStore::refresh);
    connect(&m_launcher, &EngineLauncher::aboutToLaunch, this, [this] { refreshLocation(); });
    // The store wakes when the file system reports a change in a watched folder
    // or a run's process ends, not on a beat.
    m_look.setSingleShot(true);
    m_look.setInterval(1500);
    connect(&m_look, &QTimer::timeout, this, &AgentStore::refresh);
    if (const int fd = m_refresher.wakeDescriptor(); fd >= 0) {
        m_wake = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_wake.get(), &QSocketNotifier::activated, this, [this] {
            if (m_refresher.takeEvents()) refresh();
        });
    }
    m_safety.setInterval(5 * 60 * 1000);
    connect(&m_safety, &QTimer::timeout, this, [this] {
        if (m_firstPending) return;  // the refresher is another thread's until then
        m_refresher.lookAgain();
        refresh();
    });
    m_safety.start();
    // Nothing counts as ended yet. Read now, the first reader already sees the agents.
    if (first == FirstRead::now) refresh();
    else startFirstRead();

    // engine requests
    connect(&m_requests, &Requests::pendingImageChanged, this, &AgentStore::pendingImageChanged);
    connect(&m_requests, &Requests::newChatRequestChanged, this, &AgentStore::newChatRequestChanged);
    connect(&m_requests, &Requests::showInHub, this, &AgentStore::showInHub);
    connect(&m_requests, &Requests::refreshWanted, this, &AgentStore::refresh);
    connect(&m_queries, &EngineQueries::pluginsChanged, this, &AgentStore::pluginsChanged);

    // schedule check and vacations
    // After the first refresh and its timer. The vacations timer belongs to the
    // start-up schedule.
    connect(&m_schedules.scheduler(), &QTimer::timeout, this, &AgentStore::runSchedules);
    m_schedules.start();

    // operations on missions and agents
    connect(&m_operations, &Operations::rated, this, &AgentStore::rated);
    connect(&m_operations, &Operations::statusChanged, this, &AgentStore::statusChanged);
    connect(&m_deleted, &RecentlyDeleted::changed, this, &AgentStore::shelvedChanged);
}

AgentStore::~AgentStore()
{
    // A first read under way uses the refresher and the run index: it ends first.
    m_firstRead.waitForFinished();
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

// --- state, refresh and derived views -----------------------------------------------------

QString AgentStore::modeFile() const
{
    return m_data + QStringLiteral("/mode");
}

void AgentStore::startFirstRead()
{
    // The whole first pass (the cache files, the agents' files, the watches) on
    // another thread; the main thread meanwhile shows what it has to show and
    // leaves the refresher and the run index alone: a refresh asked for until
    // then is the first read itself, and the watches' news waits for it.
    m_firstPending = true;
    m_firstHeld = true;
    if (m_wake) m_wake->setEnabled(false);
    m_firstRead = QtConcurrent::run([this, cache = m_runIndex.cacheFolder(), home = home()] {
        QStringList agents;
        for (const QString& name : RunIndex::entryNames(home)) agents << home + QLatin1Char('/') + name;
        // Of each agent's cache file only what a first look shows: its newest runs and
        // those not seen; the rest is made by the background read once these are published.
        m_runIndex.offer(RunIndex::readAhead(cache, agents, StoreRefresh::recentRuns));
        StoreRefresh::Found found = m_refresher.read();
        m_runIndex.offer({});
        // Here rather than in the dock's first turn with the agents, before its first frame.
        StoreViews::askSatellitesAhead(found.runs);
        return found;
    });
    m_firstRead.then(this, [this](StoreRefresh::Found found) {
        // Taken already by publishFirstReadWithin().
        if (!m_firstPending || m_firstIn) return;
        m_firstIn = std::move(found);
        if (m_wake) m_wake->setEnabled(true);
        publishFirstIfReady();
    });
}

bool AgentStore::publishFirstReadWithin(int waitMs)
{
    if (!m_firstPending) return true;
    if (!m_firstIn) {
        // The read's thread is well under way by the time this is asked; a short wait
        // costs less than a first frame without the agents and a second one with them.
        QElapsedTimer clock;
        clock.start();
        while (!m_firstRead.isFinished()) {
            if (clock.elapsed() >= waitMs) return false;
            QThread::usleep(250);
        }
        m_firstIn = m_firstRead.result();
        if (m_wake) m_wake->setEnabled(true);
    }
    // Published before the first frame: the older runs' read waits for
    // publishFirstRead(), after that frame, rather than take the cores it is drawn with.
    m_laterHeld = true;
    m_firstHeld = false;
    publishFirstIfReady();
    return true;
}

void AgentStore::publishFirstRead()
{
    m_firstHeld = false;
    if (std::exchange(m_laterHeld, false)) readWaitingLater();
    publishFirstIfReady();
}

void AgentStore::readWaitingLater()
{
    if (m_laterHeld || !m_runIndex.hasWaiting() || m_runIndex.readingLater()) return;
    // Shown as they come, part by part, and once more when all are in.
    m_runIndex.readLater([this] { refresh(); }, [this] { refresh(); });
}

void AgentStore::publishFirstIfReady()
{
    if (!m_firstPending || m_firstHeld || !m_firstIn) return;
    m_firstPending = false;
    StoreRefresh::Found found = std::move(*m_firstIn);
    m_firstIn.reset();
    m_refreshing = true;
    refreshOnce(std::move(found));
    m_refreshing = false;
    // A refresh asked for while it published, or changes the watches reported meanwhile.
    if (std::exchange(m_refreshAgain, false) || m_refresher.takeEvents()) refresh();
    else if (!m_refresher.restsOnWatches()) m_look.start();
    Q_EMIT firstPublished();
}

void AgentStore::refresh()
{
    if (m_firstPending) return;
    // A slot that refreshes while this one publishes would have its newer state
    // overwritten by the rest of this pass: it runs after it instead.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        m_refreshAgain = false;
        refreshOnce(m_refresher.read());
    } while (m_refreshAgain);
    m_refreshing = false;
    // What no watch covers is looked at again shortly, as long as there is such a thing.
    if (m_refresher.restsOnWatches()) m_look.stop();
    else if (!m_look.isActive()) m_look.start();
}

void AgentStore::refreshOnce(StoreRefresh::Found found)
{

    auto publish = [this](auto& current, auto&& next, void (AgentStore::*changed)()) {
        if (current == next) return;
        current = std::move(next);
        Q_EMIT (this->*changed)();
    };
    publish(m_archived, std::move(found.archived), &AgentStore::archivedChanged);
    publish(m_tileless, std::move(found.hidden), &AgentStore::tilelessChanged);
    publish(m_mode, std::move(found.mode), &AgentStore::modeChanged);
    QList<Agent> allMissions;
    for (const Agent& agent : std::as_const(found.agents))
        if (agent.mission) allMissions << agent;
    publish(m_allMissions, std::move(allMissions), &AgentStore::allMissionsChanged);
    if (!Features::on(Feature::missions))
        found.agents.removeIf([](const Agent& agent) { return agent.mission.has_value(); });
    publish(m_agents, std::move(found.agents), &AgentStore::agentsChanged);

    QList<EndedRun> ended;
    if (found.runs != m_runs) {
        ended = StoreRefresh::endedRuns(m_runs, found.runs, m_tileless);
        m_runs = std::move(found.runs);
        Q_EMIT runsChanged();
    }
    // Runs of ours that no pass saw working count as ended too, once.
    m_started.settle(m_runs, m_tileless, ended);
    if (!ended.isEmpty() && m_autoSpeak && m_autoSpeak()) {
        const auto run = StoreRefresh::toSpeak(ended, m_telegramWaiting ? m_telegramWaiting() : QSet<QString>());
        const auto text = run ? run->result() : std::nullopt;
        if (text) Q_EMIT speakResult(*text, run->id);
    }
    if (!ended.isEmpty()) Q_EMIT runsEnded(ended);

    // What the refresh does not read but others show, changed on disk.
    for (const QString& agent : std::as_const(found.marked)) Q_EMIT statusChanged(agent);
    if (found.teams) Q_EMIT teamsChanged();

    // Older runs of folders read for the first time arrive from the background.
    readWaitingLater();
}

void AgentStore::setMode(const std::optional<QString>& mode)
{
    // Failures are left to the next refresh, which publishes what the file holds.
    Files::writeAtomic(modeFile(), (mode.value_or(QString()) + QLatin1Char('\n')).toUtf8(), Files::Private);
    if (m_mode != mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
    }
    Log::line(QStringLiteral("mode ") + mode.value_or(QStringLiteral("none")));
}

QList<Agent> AgentStore::missions() const
{
    return m_views.missions(Features::on(Feature::missions));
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
    Q_EMIT statusChanged(agent.name);
}

void AgentStore::endVacations()
{
    const QList<Agent> back = Vacations::end(allMissions(), Time::now());
    for (qsizetype i = 0; i < back.size(); ++i) refresh();
    for (const Agent& agent : back) Q_EMIT statusChanged(agent.name);
}

// --- operations on missions and agents ----------------------------------------------------

Operations::Hooks AgentStore::operationHooks()
{
    Operations::Hooks hooks;
    hooks.refresh = [this] { refresh(); };
    hooks.slug = &StoreViews::slug;
    hooks.listed = [this](const QString& name) -> std::optional<Agent> {
        for (const Agent& agent : agents())
            if (agent.name == name) return agent;
        return std::nullopt;
    };
    hooks.pull = [this](const Agent& agent) { m_requests.pull(agent); };
    return hooks;
}
