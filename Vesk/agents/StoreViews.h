#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/RunTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The read-only answers derived from the store's published state. None is
// stored: each is computed when asked, from the state and, where said, from
// marker files, so it is never behind the state.
class StoreViews {
public:
    // One unread finished run. Identified by the run's folder.
    struct Unread {
        QString agent;  // the agent's folder name
        QString title;  // the agent's display title
        Run run;
        bool operator==(const Unread&) const = default;
    };

    // Missions under way: those without a `done` marker, and of them the watches.
    struct InFlight {
        int up = 0;
        int watching = 0;
        bool operator==(const InFlight&) const = default;
    };

    StoreViews(const QList<Agent>& agents, const QList<Agent>& allMissions, const QList<Agent>& archived,
               const QSet<QString>& tileless, const RunTable& runs)
        : m_agents(agents), m_allMissions(allMissions), m_archived(archived), m_tileless(tileless), m_runs(runs)
    {
    }

    // The first listed agent named "chat", the assistant's own.
    std::optional<Agent> chatAgent() const;
    // The listed agents with a mission, when the missions feature is on.
    QList<Agent> missions(bool featureOn) const;
    InFlight inFlight() const;
    // Looks in the listed agents, then all missions, then the archived ones.
    std::optional<Agent> agentNamed(const QString& name) const;
    bool working(const Agent& agent) const;
    // Some run is done and not seen, members' reports included.
    bool waiting(const Agent& agent) const;
    int unread(const Agent& agent) const;
    // Over every agent that is neither archived nor hidden, newest first.
    QList<Unread> unreadRuns() const;
    // Hidden agents included.
    bool anyWorking() const;
    // The distinct, non-empty team names of all missions, sorted.
    QStringList circles() const;
    // The agent's chat turns grouped into threads, the most recent thread first.
    QList<Conversation> conversations(const QString& name) const;

    // Done, not seen, and no member's report (a `satellite` file).
    static bool isUnread(const Run& run);
    // Asks the finished, unseen runs' folders for their `satellite` file now, on any
    // thread: the first unread list made afterwards finds them known.
    static void askSatellitesAhead(const RunTable& runs);
    static QList<Conversation> conversationsOf(const QList<Run>& runs);
    // The folder name of a new mission with this title: "mission-" and the
    // title's runs of letters and digits, lower-cased, joined by "-".
    static QString slug(const QString& title);

private:
    const QList<Agent>& m_agents;
    const QList<Agent>& m_allMissions;
    const QList<Agent>& m_archived;
    const QSet<QString>& m_tileless;
    const RunTable& m_runs;
};
