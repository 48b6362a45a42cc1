#pragma once
#include "base/Assign.h"
#include "agents/Agent.h"
#include "agents/MissionState.h"
#include "agents/Person.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AgentStore;

// The status sheet without its widgets: whether "Vacation" is picked, for how
// long, the day chosen, and the end that makes. Nothing is stored here; the
// sheet hands the end to its target's save.
class StatusSheetModel : public QObject {
    Q_OBJECT
public:
    // In the picker's order; each one's label is also its stored name.
    enum class Length { untilBack, today, week, date };
    static const QList<Length>& lengths();
    static QString label(Length length);

    // Not picked, until cleared, the day three calendar days from now.
    explicit StatusSheetModel(QObject* parent = nullptr);

    bool picked() const { return m_picked; }
    void setPicked(bool picked);
    Length length() const { return m_length; }
    void setLength(Length length);
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime& date);

    // Opens on the present status: picked when away, and on the day of its end when it has one.
    void start(const std::optional<MissionState::Away>& current);

    // The end of the status for the chosen length, from the program's clock, on
    // local calendar midnights (so a daylight-saving change moves no end off
    // midnight); none until cleared, or when the calendar has no such day.
    std::optional<QDateTime> until() const;

    bool canSave() const { return m_picked; }
    bool showsDate() const { return m_length == Length::date; }
    // The first day the date picker takes: today.
    static QDate firstDay();

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value)
    {
        assignAndAnnounce(member, value, [this] { Q_EMIT changed(); });
    }

    bool m_picked = false;
    Length m_length = Length::untilBack;
    QDateTime m_date;
};

// Whose status the sheet sets: the present absence, the note under the picker,
// and what Save and Clear Status do.
struct StatusTarget {
    std::optional<MissionState::Away> current;
    QString note;
    std::function<void(const std::optional<QDateTime>& until)> save;
    std::function<void()> clear;

    // A mission's agent: its `done` marker, through the store.
    static StatusTarget of(const Agent& agent, AgentStore& store);
    // An agent person: the `vacation` field of its record, through the shared roster.
    static StatusTarget of(const Person& person);

    static QString agentNote();
    static QString personNote();
};
