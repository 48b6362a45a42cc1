#pragma once
#include "agents/Agent.h"
#include "agents/MissionState.h"
#include "agents/Run.h"
#include "app/Fuel.h"
#include "missions/MissionMarkers.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class HubState;

// The mission page without drawing: the status, value and spend lines and the
// run list's groups, worked out from the store and the agent folder. The page
// takes a fresh `Shown` whenever the store publishes, never while painting.
class MissionPage {
public:
    // One stretch of the team's spend bar.
    struct SpendPart {
        QString id;
        Fuel fuel;
        QColor color;
        bool operator==(const SpendPart& o) const { return id == o.id && fuel == o.fuel && color == o.color; }
    };
    // One team run: the lead's report and the members' pulls sharing a batch key.
    struct TeamGroup {
        QString id;
        std::optional<Run> report;
        QList<Run> pulls;
        bool operator==(const TeamGroup&) const = default;
    };
    using Markers = MissionMarkers;

    MissionPage(Agent agent, const AgentStore& store);

    const Agent& agent() const { return m_agent; }
    static Markers markers(const Agent& agent) { return MissionMarkers::of(agent); }
    // One of the agent's report runs is working.
    bool working() const;
    static bool isWatch(const Agent& agent);
    bool isTeam() const;
    QStringList team() const;  // the members' names, in the mission's order

    // `next`: the next scheduled run, when one is known.
    QString statusLine(const Markers& markers, const std::optional<QDateTime>& next, const QDateTime& now) const;
    static QString worthLine(const MissionState::Worth& worth, bool inTokens);
    static QString perReport(const MissionState::Worth& worth, bool inTokens);
    static QString fuelText(double cost, qint64 tokens, bool inTokens);
    QList<SpendPart> fuelParts() const;

    // --- the run list
    QList<Run> pulls() const;
    QList<TeamGroup> teamGroups() const;
    // Member name to the summary of what it reads; the first of a name stays.
    QMap<QString, QString> ccSources() const;
    static QString sources(const Mission::Sources& sources);
    QString emptyText() const;
    // The colour of a member in this mission; the member colour when not on the team.
    QColor memberColor(const QString& name) const;
    // The report card's author: the run's member, else the mission's seat.
    QString author(const Run& run) const;

    // One entry of the run list: a report card, or a team batch in flight.
    struct Entry {
        enum class Kind { card, inFlight };
        Kind kind = Kind::card;
        QString id;          // the run id of a card, the batch key of a batch in flight
        int position = 0;
        // A card: what the report card is handed.
        Run run;
        bool open = false;
        QList<Run> members;  // the team's pulls behind a team report
        QString author;
        QList<QPair<QString, QColor>> cc;
        bool teamColors = false;  // members in the mission's colours, else the member colour
        // A batch in flight.
        TeamGroup group;
        bool operator==(const Entry&) const = default;
    };
    // The run list newest first: one card per pull, or for a team one entry per batch.
    QList<Entry> entries(const HubState& state) const;

    // A card starts open when it is the newest entry; a toggled run id flips that.
    static bool isOpen(const HubState& state, const QString& runId, bool newest);
    static void flipOpen(HubState& state, const QString& runId);

    // Everything the page draws, taken at once.
    struct Shown {
        QString title;
        Markers markers;
        bool working = false;
        bool watch = false;
        QString status;
        QString worth;
        QList<SpendPart> parts;  // empty for a mission without members
        QString brief;
        QString until;           // "Until: …", or empty
        bool operator==(const Shown&) const = default;
    };
    Shown shown(const std::optional<QDateTime>& next, const QDateTime& now, bool inTokens) const;

    static QString worthHelp();

private:
    Agent m_agent;
    const AgentStore& m_store;
};
