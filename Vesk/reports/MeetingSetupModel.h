#pragma once
#include "agents/Agent.h"
#include "hubstate/MeetingInvite.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;

// The meeting sheet without widgets: who is picked, the agenda, the rows of the
// room grouped by team, and starting the meeting through the store. Made once
// per invite; the listed agents are the store's missions, in its order.
class MeetingSetupModel : public QObject {
    Q_OBJECT
public:
    // One tickable line: a mission's lead (key = the agent's name) or one of its
    // satellites (key = "<agent>/<satellite>").
    struct Row {
        QString key;
        QString first;   // the role word, or the satellite's name
        QString second;  // the title, or "in <title>"
        bool satellite = false;
        bool operator==(const Row&) const = default;
    };
    struct Team {
        QString name;     // "" for the agents without a team
        QString heading;  // the name, or "No team"
        QList<Row> rows;
        bool operator==(const Team&) const = default;
    };

    explicit MeetingSetupModel(const MeetingInvite& invite, QObject* parent = nullptr);

    const MeetingInvite& invite() const { return m_invite; }
    const QSet<QString>& picked() const { return m_picked; }
    void setPicked(const QSet<QString>& keys);
    void setPicked(const QString& key, bool on);
    const QString& agenda() const { return m_agenda; }
    void setAgenda(const QString& text);
    // Set when the store would not start the meeting; cleared by the next try.

    // A mission's circle, or "".
    static QString teamOf(const Agent& agent);
    // The distinct teams, in string order with "" last among letters and digits.
    static QStringList teams(const QList<Agent>& agents);
    static QList<Team> rows(const QList<Agent>& agents);

    // The invite's team, or everyone for no team; never a satellite.
    void pickDefaults(const QList<Agent>& agents);
    void allLeads(const QList<Agent>& agents);
    void noOne() { setPicked(QSet<QString>()); }

    bool canStart() const { return !m_picked.isEmpty(); }
    std::optional<QString> circle() const;
    QStringList inviteKeys() const;  // sorted, so a satellite follows its lead
    QString trimmedAgenda() const { return m_agenda.trimmed(); }
    // Hands the meeting to the store. False when the store skipped it because
    // another one runs or began under a minute ago (the log says so).
    bool start(AgentStore& store);

Q_SIGNALS:
    void changed();

private:
    MeetingInvite m_invite;
    QSet<QString> m_picked;
    QString m_agenda;
};
